// The states of the level cycle that Game moves through. Only the enumeration and its data names;
// the transitions belong to Game.
#pragma once
#include <cstdint>

#include "platform/scene/EnumNames.h"

namespace Vantrel {

enum class GameState : std::int32_t {
    None = 0,
    WaitingForStart = 1,
    Playing = 2,
    ShowingWinResult = 3,
    ShowingFailResult = 4,
    Reset = 5,
};

// The state's name as data and reports write it ("Playing"); "None" for an unknown value.
const char* GameStateName(GameState state);

}  // namespace Vantrel
