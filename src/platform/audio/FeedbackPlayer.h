// A configured set of feedbacks played together on request: sounds (clip, volume, pitch range),
// haptic pulses, and a hook for any further effect (particles, animator triggers). It owns the set and
// a record of what it played; sound output is the AudioDevice's, pulses are the Haptics service's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/events/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/EnumNames.h"

namespace Platform {

class AudioDevice;

struct SoundFeedback {
    std::string Clip;
    float Volume = 1.0f;
    // The pitch of each play is drawn from [MinPitch, MaxPitch] with the shared random generator;
    // equal bounds play exactly that pitch and draw nothing.
    float MinPitch = 1.0f;
    float MaxPitch = 1.0f;
    bool Active = true;

    // Both bounds at once: the usual way to pin the pitch of the next play.
    void SetPitch(float pitch) { MinPitch = MaxPitch = pitch; }

    template <class V>
    void Fields(V& v) {
        v("Clip", Clip);
        v("Volume", Volume);
        v("MinPitch", MinPitch);
        v("MaxPitch", MaxPitch);
        v("Active", Active);
    }
};

enum class FeedbackHaptic { SelectionTick = 0, Vibration = 1, DefaultPulse = 2 };

template <>
struct EnumNames<FeedbackHaptic> {
    static std::span<const char* const> Get() {
        static constexpr const char* NAMES[] = {"SelectionTick", "Vibration", "DefaultPulse"};
        return NAMES;
    }
};

struct HapticFeedback {
    FeedbackHaptic Pulse = FeedbackHaptic::SelectionTick;
    bool Active = true;

    template <class V>
    void Fields(V& v) {
        v("Pulse", Pulse);
        v("Active", Active);
    }
};

// One sound that a play started (or would have started on a silent device).
struct PlayedSound {
    std::string Clip;
    float Pitch = 1.0f;
    float Volume = 1.0f;
    std::uint64_t Frame = 0;
};

// A player does nothing while it is disabled or its object is inactive. Each PlayFeedbacks plays every
// active entry once, in the order sounds, haptics, OnPlay; two calls in one frame play twice.
class FeedbackPlayer final : public Component {
public:
    static constexpr std::size_t RECENT_SOUNDS = 32;

    FeedbackPlayer() = default;

    // Raised at the end of every play: the place where further effects of the set hook in.
    Event<> OnPlay;

    void PlayFeedbacks();

    std::vector<SoundFeedback>& Sounds() { return _sounds; }
    const std::vector<SoundFeedback>& Sounds() const { return _sounds; }
    std::vector<HapticFeedback>& Haptics() { return _haptics; }
    // The sound entry at index (the first by default), or null: where a caller tunes its pitch range.
    SoundFeedback* Sound(std::size_t index = 0);
    SoundFeedback& AddSound(std::string clip, float volume = 1.0f, float minPitch = 1.0f,
                            float maxPitch = 1.0f);
    HapticFeedback& AddHaptic(FeedbackHaptic pulse);

    // What was played: plays in total, and the most recent sounds (oldest first, at most RECENT_SOUNDS).
    int PlayCount() const { return _playCount; }
    int SoundPlayCount() const { return _soundPlayCount; }
    const std::vector<PlayedSound>& RecentSounds() const { return _recentSounds; }
    // Pitch of the last sound played (1 before any).
    float LastPitch() const { return _recentSounds.empty() ? 1.0f : _recentSounds.back().Pitch; }
    void ClearRecord();

    // The device every feedback player plays through; not owned. The application sets it once its
    // device is open and resets it with nullptr before closing it. Without one, plays are recorded only.
    static void SetAudioDevice(AudioDevice* device);
    static AudioDevice* GetAudioDevice();

    void Reflect(Reflector& r) override;

private:
    std::vector<SoundFeedback> _sounds;
    std::vector<HapticFeedback> _haptics;
    int _playCount = 0;
    int _soundPlayCount = 0;
    std::vector<PlayedSound> _recentSounds;
};

}  // namespace Platform
