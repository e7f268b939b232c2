/*
 * Records routines and tweens as they are started, so CancelAll can stop them together.
 * DelayedCall is a small coroutine sent through StartRoutine, so it is cancelled the same way.
 * Game makes a new pack for each level it builds.
 */
#include "game/CancellableMethodsPack.h"

#include "platform/log/Log.h"
#include "platform/routines/Routine.h"

namespace Vantrel::Tools {

CancellableMethodsPack::CancellableMethodsPack(Platform::Component& baseBehaviour)
    : _baseBehaviour(&baseBehaviour) {}

Platform::RoutineHandle CancellableMethodsPack::StartRoutine(Platform::Routine routine) {
    // The reference reads as null once the owner is destroyed; the caller then gets an empty
    // handle and nothing is recorded.
    Platform::Component* owner = _baseBehaviour.Get();
    if (!owner) {
        Platform::Log::Error("CancellableMethodsPack: the owner is destroyed; the routine is dropped");
        return {};
    }
    Platform::RoutineHandle handle = Platform::StartRoutine(*owner, std::move(routine));
    _routines.push_back(handle);
    return handle;
}

void CancellableMethodsPack::AddTween(Platform::Tween tween) { _tweens.push_back(tween); }

Platform::RoutineHandle CancellableMethodsPack::DelayedCall(float delayInSeconds,
                                                            std::function<void()> callback,
                                                            bool ignoreTimescale) {
    return StartRoutine(DelayedCallRoutine(delayInSeconds, std::move(callback), ignoreTimescale));
}

void CancellableMethodsPack::CancelAll() {
    // Front first, as started; stopping a finished routine does nothing.
    while (!_routines.empty()) {
        Platform::StopRoutine(_routines.front());
        _routines.erase(_routines.begin());
    }
    while (!_tweens.empty()) {
        _tweens.front().Kill(false);
        _tweens.erase(_tweens.begin());
    }
}

// The parameters are taken by value because the coroutine outlives the call that made it and keeps
// its own copies while waiting. Being static, it holds no pointer to the pack.
Platform::Routine CancellableMethodsPack::DelayedCallRoutine(float delayInSeconds,
                                                             std::function<void()> action,
                                                             bool ignoreTimescale) {
    if (ignoreTimescale)
        co_await Platform::WaitSecondsRealtime(delayInSeconds);
    else
        co_await Platform::WaitSeconds(delayInSeconds);
    // Reached only if the wait ran out; a routine stopped by CancelAll never gets here. An empty
    // callback is allowed.
    if (action) action();
}

}  // namespace Vantrel::Tools
