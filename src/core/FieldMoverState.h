// The field mover's state: which of its entry points (swipes, drop completion, win check) are live.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/scene/EnumNames.h"

namespace Vantrel::Objects {

enum class FieldMoverState : std::int32_t {
    Reset = 0,
    AddNewCharacter = 1,
    WaitingForUserInput = 2,
    CharacterMoving = 3,
    CharacterDied = 4,
    Win = 5,
};

}  // namespace Vantrel::Objects

template <>
struct Platform::EnumNames<Vantrel::Objects::FieldMoverState> {
    static std::span<const char* const> Get() {
        static constexpr std::array<const char*, 6> NAMES{
            "Reset", "AddNewCharacter", "WaitingForUserInput", "CharacterMoving", "CharacterDied", "Win"};
        return NAMES;
    }
};
