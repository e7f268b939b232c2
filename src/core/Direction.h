// The four move directions on the field plane (X-Z). The field search reads them in the blocks' local
// frame, the death animations in world space; this header owns only the enumeration and its names.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/scene/EnumNames.h"

namespace Vantrel::Objects {

// Left: X decreases; Right: X increases; Top: Z increases; Bottom: Z decreases.
enum class Direction : std::int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };

}  // namespace Vantrel::Objects

template <>
struct Platform::EnumNames<Vantrel::Objects::Direction> {
    static std::span<const char* const> Get() {
        static constexpr std::array<const char*, 4> NAMES{"Left", "Right", "Top", "Bottom"};
        return NAMES;
    }
};
