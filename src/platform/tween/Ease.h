// The standard easing curves (the Penner set) by value and by name, for tweens and authored data.
// It owns only the formulas; timing, loops and targets belong to the tween manager.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/scene/EnumNames.h"

namespace Platform {

// The order is part of the data format: authored files may store an ease by its number.
enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Count
};

inline constexpr std::array<const char*, static_cast<size_t>(Ease::Count)> EASE_NAMES = {
    "Linear",    "InSine",     "OutSine",     "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InElastic",  "OutElastic",  "InOutElastic", "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce",
};

// The eased progress for t in [0, 1]: 0 at 0 and 1 at 1; Back and Elastic overshoot in between.
// t outside [0, 1] is clamped; an out-of-range ease value (a bad number in data) behaves as Linear.
float EaseValue(Ease ease, float t);

// "OutBounce" -> Ease::OutBounce; nothing for an unknown name (the caller reports it).
std::optional<Ease> EaseFromName(std::string_view name);
// The name of an ease ("Linear" for an out-of-range value).
const char* EaseName(Ease ease);

template <>
struct EnumNames<Ease> {
    static std::span<const char* const> Get() { return {EASE_NAMES.data(), EASE_NAMES.size()}; }
};

}  // namespace Platform
