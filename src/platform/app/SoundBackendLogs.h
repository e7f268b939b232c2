// Keeps the sound libraries' own console chatter out of the game's output: OpenAL Soft and ALSA each
// print several lines when a machine has no sound card, while the audio device already says once that
// sound is off. Only quiets what the user has not configured (ALSOFT_LOGLEVEL set stays as set).
#pragma once

namespace Platform {

// Call before the first audio device is opened.
void QuietSoundBackendLogs();

}  // namespace Platform
