// A coordinate axis as authored in data, and its unit vector.
#pragma once
#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <span>

#include "platform/scene/EnumNames.h"

namespace Pellomar {

enum class Axis : std::int32_t { None = 0, X = 1, Y = 2, Z = 3 };

namespace AxisExtensions {
// (1,0,0), (0,1,0) or (0,0,1); None and anything undeclared give the zero vector.
inline glm::vec3 ToVec3(Axis axis) {
    switch (axis) {
        case Axis::X:
            return {1.0f, 0.0f, 0.0f};
        case Axis::Y:
            return {0.0f, 1.0f, 0.0f};
        case Axis::Z:
            return {0.0f, 0.0f, 1.0f};
        default:
            return {0.0f, 0.0f, 0.0f};
    }
}
}  // namespace AxisExtensions

}  // namespace Pellomar

template <>
struct Platform::EnumNames<Pellomar::Axis> {
    static std::span<const char* const> Get() {
        static constexpr std::array<const char*, 4> NAMES{"None", "X", "Y", "Z"};
        return NAMES;
    }
};
