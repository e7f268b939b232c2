// The character's own state: standing, dead after a fall, or posing after a win. The death animation
// choice (CharacterDeathType) is configuration and lives with the game configuration.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/config/CharacterDeathType.h"
#include "platform/scene/EnumNames.h"

namespace Vantrel::Characters {

enum class CharacterState : std::int32_t { Idle = 0, Dead = 1, Win = 2 };

}  // namespace Vantrel::Characters

template <>
struct Platform::EnumNames<Vantrel::Characters::CharacterState> {
    static std::span<const char* const> Get() {
        static constexpr std::array<const char*, 3> NAMES{"Idle", "Dead", "Win"};
        return NAMES;
    }
};
