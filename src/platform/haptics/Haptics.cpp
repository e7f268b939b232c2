#include "platform/haptics/Haptics.h"

#include "platform/log/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <SDL.h>
#endif

namespace Platform {
namespace {

struct PulseShape {
    float Strength;
    unsigned Milliseconds;
};

// Phones give a crisp tick for selection, a short buzz for a plain vibration and a short firm knock
// for the default pulse; these approximate that on a rumble motor. The buzz marks a lost level: long
// enough to be felt, short enough not to nag.
constexpr PulseShape SHAPES[Haptics::PULSE_KINDS] = {{0.3f, 12}, {0.9f, Haptics::VIBRATION_MS}, {0.6f, 35}};

bool IsNamed(HapticPulse pulse) {
    const int value = static_cast<int>(pulse);
    return value >= 0 && value < Haptics::PULSE_KINDS;
}

}  // namespace

Haptics& Haptics::Shared() {
    static Haptics shared;
    return shared;
}

Haptics::~Haptics() { Close(); }

bool Haptics::Open() {
    Close();
#ifdef __EMSCRIPTEN__
    // clang-format off
    _hasDevice = EM_ASM_INT({ return (typeof navigator !== 'undefined' && navigator.vibrate) ? 1 : 0; }) != 0;
    // clang-format on
#else
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
        _ownsSubsystem = true;
        for (int i = 0; i < SDL_NumHaptics() && !_device; ++i) {
            SDL_Haptic* haptic = SDL_HapticOpen(i);
            if (!haptic) continue;
            if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0)
                _device = haptic;
            else
                SDL_HapticClose(haptic);
        }
        _hasDevice = _device != nullptr;
    }
#endif
    if (!_hasDevice) Log::Info("Haptics: no vibration device; haptic pulses are off");
    return _hasDevice;
}

void Haptics::Close() {
#ifndef __EMSCRIPTEN__
    if (_device) SDL_HapticClose(static_cast<SDL_Haptic*>(_device));
    if (_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
#endif
    _device = nullptr;
    _ownsSubsystem = false;
    _hasDevice = false;
}

void Haptics::Play(HapticPulse pulse) {
    if (!IsNamed(pulse) || !_enabled) return;
    ++_counts[static_cast<int>(pulse)];
    _last = pulse;
    if (!_hasDevice) return;
    const PulseShape& shape = SHAPES[static_cast<int>(pulse)];
#ifdef __EMSCRIPTEN__
    // clang-format off
    EM_ASM({ navigator.vibrate($0); }, shape.Milliseconds);
    // clang-format on
#else
    SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(_device), shape.Strength, shape.Milliseconds);
#endif
}

unsigned Haptics::PulseMilliseconds(HapticPulse pulse) {
    return IsNamed(pulse) ? SHAPES[static_cast<int>(pulse)].Milliseconds : 0;
}

int Haptics::Count(HapticPulse pulse) const { return IsNamed(pulse) ? _counts[static_cast<int>(pulse)] : 0; }

int Haptics::TotalCount() const {
    int total = 0;
    for (int count : _counts) total += count;
    return total;
}

void Haptics::ResetCounts() {
    _counts.fill(0);
    _last.reset();
}

}  // namespace Platform
