/*
 * Plays a configured set of sounds and haptic pulses together and records what it played.
 * PlayFeedbacks walks the sounds, then the haptics, then raises OnPlay. All players share one
 * device pointer, and the record is kept whether or not that device exists or starts the sound.
 */
#include "platform/audio/FeedbackPlayer.h"

#include "platform/audio/AudioDevice.h"
#include "platform/haptics/Haptics.h"
#include "platform/random/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/time/Time.h"

namespace Platform {

PLATFORM_COMPONENT(FeedbackPlayer);

namespace {
// A function-local static, so the shared pointer is initialised on first use whatever the start-up
// order.
AudioDevice*& Device() {
    static AudioDevice* device = nullptr;
    return device;
}

HapticPulse ToPulse(FeedbackHaptic haptic) {
    switch (haptic) {
        case FeedbackHaptic::SelectionTick:
            return HapticPulse::SelectionTick;
        case FeedbackHaptic::Vibration:
            return HapticPulse::Vibration;
        case FeedbackHaptic::DefaultPulse:
            return HapticPulse::DefaultPulse;
    }
    return static_cast<HapticPulse>(haptic);  // out of range: Haptics ignores it
}
}  // namespace

void FeedbackPlayer::SetAudioDevice(AudioDevice* device) { Device() = device; }
AudioDevice* FeedbackPlayer::GetAudioDevice() { return Device(); }

SoundFeedback* FeedbackPlayer::Sound(std::size_t index) {
    return index < _sounds.size() ? &_sounds[index] : nullptr;
}

// The returned reference points into _sounds, so a later AddSound may invalidate it when the
// vector grows. AddHaptic has the same limit.
SoundFeedback& FeedbackPlayer::AddSound(std::string clip, float volume, float minPitch, float maxPitch) {
    SoundFeedback& s = _sounds.emplace_back();
    s.Clip = std::move(clip);
    s.Volume = volume;
    s.MinPitch = minPitch;
    s.MaxPitch = maxPitch;
    return s;
}

HapticFeedback& FeedbackPlayer::AddHaptic(FeedbackHaptic pulse) {
    HapticFeedback& h = _haptics.emplace_back();
    h.Pulse = pulse;
    return h;
}

void FeedbackPlayer::PlayFeedbacks() {
    if (!IsActiveAndEnabled()) return;
    ++_playCount;
    for (const SoundFeedback& s : _sounds) {
        if (!s.Active || s.Clip.empty()) continue;
        const float pitch = s.MinPitch == s.MaxPitch ? s.MinPitch : Random::Range(s.MinPitch, s.MaxPitch);
        // The result of Play is ignored: counters and record below describe what was requested,
        // not what was heard.
        if (AudioDevice* device = Device()) device->Play(s.Clip, pitch, s.Volume);
        ++_soundPlayCount;
        // Dropping the front entry first keeps at most 32, oldest first; the 33rd sound pushes out
        // the first.
        if (_recentSounds.size() >= RECENT_SOUNDS) _recentSounds.erase(_recentSounds.begin());
        _recentSounds.push_back(
            PlayedSound{s.Clip, pitch, s.Volume, static_cast<std::uint64_t>(Time::FrameCount())});
    }
    for (const HapticFeedback& h : _haptics)
        if (h.Active) Haptics::Shared().Play(ToPulse(h.Pulse));
    OnPlay.Raise();
}

void FeedbackPlayer::ClearRecord() {
    _playCount = 0;
    _soundPlayCount = 0;
    _recentSounds.clear();
}

void FeedbackPlayer::Reflect(Reflector& r) {
    r.Field("Sounds", _sounds);
    r.Field("Haptics", _haptics);
}

}  // namespace Platform
