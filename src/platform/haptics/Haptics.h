// Touch feedback: the three pulses the game asks for, rendered on a rumble device when one exists.
// Owns the device and a per-kind record of pulses asked for (tests observe it); with no device every
// pulse is a quiet no-op. It does not decide when a pulse happens.
#pragma once
#include <array>
#include <optional>

namespace Platform {

enum class HapticPulse { SelectionTick = 0, Vibration = 1, DefaultPulse = 2 };

class Haptics {
public:
    static constexpr int PULSE_KINDS = 3;
    static constexpr unsigned VIBRATION_MS = 60;

    // The instance the game's static helpers reach; starts with no device until Open is called.
    static Haptics& Shared();

    Haptics() = default;
    ~Haptics();
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    // Looks for a rumble-capable device; without one writes one info line and stays a no-op.
    bool Open();
    void Close();
    bool HasDevice() const { return _hasDevice; }

    void SelectionTick() { Play(HapticPulse::SelectionTick); }
    void Vibrate() { Play(HapticPulse::Vibration); }
    void DefaultPulse() { Play(HapticPulse::DefaultPulse); }
    // A value outside the named pulses does nothing and is not recorded; neither is any pulse while
    // the player has switched vibration off.
    void Play(HapticPulse pulse);
    void SetEnabled(bool enabled) { _enabled = enabled; }
    bool Enabled() const { return _enabled; }
    // How long the motor runs for a pulse (0 for a value outside the named pulses).
    static unsigned PulseMilliseconds(HapticPulse pulse);

    int Count(HapticPulse pulse) const;
    int TotalCount() const;
    std::optional<HapticPulse> Last() const { return _last; }
    void ResetCounts();

private:
    std::array<int, PULSE_KINDS> _counts{};
    std::optional<HapticPulse> _last;
    bool _hasDevice = false;
    bool _enabled = true;
    bool _ownsSubsystem = false;
    void* _device = nullptr;
};

}  // namespace Platform
