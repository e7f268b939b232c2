// Reading and writing clips as 16-bit PCM RIFF/WAVE files, for inspecting synthesised sounds and for
// loading recorded ones. Owns the file format only; bad files give one error line and no clip.
#pragma once
#include <optional>
#include <string>

#include "platform/audio/SoundClip.h"

namespace Platform {

bool WriteWav(const std::string& path, const SoundClip& clip);
// Multi-channel files are mixed down to mono; the clip is named after the file.
std::optional<SoundClip> ReadWav(const std::string& path);

}  // namespace Platform
