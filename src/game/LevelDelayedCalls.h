// Delays that belong to the current level: scheduled on the level's pack, dropped together when the
// level is torn down. The game's loading routine replaces the pack for every level it creates.
#pragma once
#include <functional>
#include <memory>

#include "game/CancellableMethodsPack.h"

namespace Vantrel::Tools::Utils {

// The current level's pack; none until the first level exists.
inline std::shared_ptr<CancellableMethodsPack> levelDelayedCallsPack;

// Counts scaled game time. Without a level pack the call is dropped with one error line.
void LevelDelayedCall(float time, std::function<void()> callback);
void LevelDelayedCall(float time, bool ignoreTimescale, std::function<void()> callback);
// Cancels everything pending on the current level's pack; nothing when there is none.
void CancelLevelDelayedCalls();

}  // namespace Vantrel::Tools::Utils
