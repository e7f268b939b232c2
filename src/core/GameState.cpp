/*
 * Turns a state into its fixed name through a switch, independent of the enumerators' numeric
 * order.
 */
#include "core/GameState.h"

namespace Vantrel {

const char* GameStateName(GameState state) {
    switch (state) {
        case GameState::WaitingForStart:
            return "WaitingForStart";
        case GameState::Playing:
            return "Playing";
        case GameState::ShowingWinResult:
            return "ShowingWinResult";
        case GameState::ShowingFailResult:
            return "ShowingFailResult";
        case GameState::Reset:
            return "Reset";
        case GameState::None:
            break;
    }
    // None and values outside the enumeration, such as 9, end here.
    return "None";
}

}  // namespace Vantrel
