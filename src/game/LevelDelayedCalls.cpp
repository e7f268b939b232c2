/*
 * Forwards delays to the current level's pack, looked up on each call, so a delay belongs to
 * whichever level is current when it is scheduled.
 */
#include "game/LevelDelayedCalls.h"

#include "platform/log/Log.h"

namespace Vantrel::Tools::Utils {

void LevelDelayedCall(float time, std::function<void()> callback) {
    LevelDelayedCall(time, false, std::move(callback));
}

void LevelDelayedCall(float time, bool ignoreTimescale, std::function<void()> callback) {
    if (!levelDelayedCallsPack) {
        Platform::Log::Error("LevelDelayedCall: there is no level to schedule on; the call is dropped");
        return;
    }
    // The pack takes the flag last, after the callback.
    levelDelayedCallsPack->DelayedCall(time, std::move(callback), ignoreTimescale);
}

void CancelLevelDelayedCalls() {
    if (levelDelayedCallsPack) levelDelayedCallsPack->CancelAll();
}

}  // namespace Vantrel::Tools::Utils
