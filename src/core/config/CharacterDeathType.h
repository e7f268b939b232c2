// Which death animation the character plays after a fall; chosen in the game configuration.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/scene/EnumNames.h"

namespace Vantrel::Characters {

enum class CharacterDeathType : std::int32_t { Explosion = 0, MoveDown = 1 };

}  // namespace Vantrel::Characters

template <>
struct Platform::EnumNames<Vantrel::Characters::CharacterDeathType> {
    static std::span<const char* const> Get() {
        static constexpr std::array<const char*, 2> NAMES{"Explosion", "MoveDown"};
        return NAMES;
    }
};
