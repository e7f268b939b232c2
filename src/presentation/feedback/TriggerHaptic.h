// Maps the game's haptic strengths onto the haptics service's three pulses. Stateless; how a pulse
// feels (or whether the device has one) is the service's.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/scene/EnumNames.h"

namespace Vantrel::Tools {

enum class HapticType : std::int32_t { Light = 0, Medium = 1, Heavy = 2 };

}  // namespace Vantrel::Tools

template <>
struct Platform::EnumNames<Vantrel::Tools::HapticType> {
    static std::span<const char* const> Get() {
        static constexpr std::array<const char*, 3> NAMES{"Light", "Medium", "Heavy"};
        return NAMES;
    }
};

namespace Vantrel::Tools::Utils {
// debugMessage only documents the call site; it is neither shown nor logged.
void TriggerHaptic(HapticType type, std::string_view debugMessage);
}  // namespace Vantrel::Tools::Utils
