// The sound output: an OpenAL device and context, clips uploaded as buffers, a small pool of sources.
// Owns device lifetime, muting and fire-and-forget playback; what to play and when is its callers' business.
// Without a usable output it runs silent: every call still succeeds as a no-op, so the game never cares.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/SoundClip.h"

namespace Platform {

using SoundClipId = int;
constexpr SoundClipId NO_SOUND_CLIP = -1;

class AudioDevice {
public:
    static constexpr int SOURCE_POOL_SIZE = 16;
    // Loopback output is interleaved stereo.
    static constexpr int LOOPBACK_CHANNELS = 2;
    static constexpr float MIN_PITCH = 1.0f / 16.0f;
    static constexpr float MAX_PITCH = 8.0f;

    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the named output, or the system default when deviceName is null. On failure writes one
    // info line and stays silent; returns whether sound will be heard.
    bool Open(const char* deviceName = nullptr);
    // An in-process device that mixes only when Render is called: deterministic, for tests and capture.
    bool OpenLoopback(int sampleRate = SoundClip::DEFAULT_SAMPLE_RATE);
    // Releases every buffer and source; clips stay registered (silently) so their ids remain valid.
    void Close();

    bool IsSilent() const { return _device == nullptr; }
    bool IsLoopback() const { return _loopback; }

    // Registers a clip (uploading it when a device is open) and returns its id. Uploading a clip whose
    // name is already registered replaces that clip's sound and keeps its id.
    SoundClipId Upload(const SoundClip& clip);
    SoundClipId FindClip(std::string_view name) const;
    int ClipCount() const { return static_cast<int>(_clips.size()); }

    // Starts the clip on a free source (stealing the oldest one when all are busy). Pitch scales speed
    // and frequency together and is clamped to [MIN_PITCH, MAX_PITCH]; volume is clamped to [0, 1].
    // Returns whether something started; an unknown clip is an error, a silent device is not.
    bool Play(SoundClipId clip, float pitch = 1.0f, float volume = 1.0f);
    bool Play(std::string_view clipName, float pitch = 1.0f, float volume = 1.0f);
    void StopAll();
    int PlayingCount() const;

    // Muting leaves playback running, so unmuting resumes mid-sound (used while the window is away).
    void SetMuted(bool muted);
    bool IsMuted() const { return _muted; }
    // Two more reasons for silence that last independently of the window's: the player switched
    // sound off, or paused the game. Any one of the three silences the output at once.
    void SetSoundOff(bool off);
    bool IsSoundOff() const { return _soundOff; }
    void SetHeld(bool held);
    bool IsHeld() const { return _held; }
    // Whether anything can be heard now (a device, and none of the reasons for silence). The instants
    // it turns off and on are the moments "silent" and "audible" (platform/time/Moments.h).
    bool IsAudible() const { return !IsSilent() && !_muted && !_soundOff && !_held; }
    void SetMasterVolume(float volume);
    float MasterVolume() const { return _masterVolume; }

    // Loopback only: mixes the next frames and returns them interleaved (LOOPBACK_CHANNELS per frame).
    // Empty on any other kind of device.
    std::vector<float> Render(int frames);
    int SampleRate() const { return _sampleRate; }

private:
    struct Clip {
        std::string Name;
        unsigned Buffer = 0;
        SoundClip Sound;  // kept so a later Open can upload what was registered while silent
    };
    struct Voice {
        unsigned Source = 0;
        std::uint64_t StartedAt = 0;
    };

    bool Finish(void* device, const int* attributes, std::string_view what);
    void Activate() const;
    void UploadBuffer(Clip& clip);
    void ApplyListenerGain();
    // Marks the "silent" or "audible" moment when a change of the reasons above crossed either way.
    void MarkSilence(bool wasAudible) const;
    Voice* PickVoice();

    void* _device = nullptr;
    void* _context = nullptr;
    bool _loopback = false;
    int _sampleRate = 0;
    bool _muted = false;
    bool _soundOff = false;
    bool _held = false;
    float _masterVolume = 1.0f;
    std::uint64_t _playSequence = 0;
    std::vector<Clip> _clips;
    std::vector<Voice> _voices;
};

}  // namespace Platform
