// The timed routines and tweens started for one owner (a level), kept so that all of them can be
// cancelled with one call when the owner's level is torn down. It owns the handles, not the work:
// routines run on the owner's scheduler and tweens in the tween manager.
#pragma once
#include <functional>
#include <vector>

#include "platform/routines/RoutineScheduler.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Tween.h"

namespace Vantrel::Tools {

class CancellableMethodsPack {
public:
    explicit CancellableMethodsPack(Platform::Component& baseBehaviour);

    // Starts the routine on the owner and keeps its handle (empty when the owner is gone or idle).
    Platform::RoutineHandle StartRoutine(Platform::Routine routine);
    // Keeps a tween the caller has already created and started.
    void AddTween(Platform::Tween tween);
    // Calls callback once after delayInSeconds of scaled time (real time with ignoreTimescale); always
    // on a later frame, never inside this call.
    Platform::RoutineHandle DelayedCall(float delayInSeconds, std::function<void()> callback,
                                        bool ignoreTimescale);

    // Stops every routine and kills every tween without completing it (no completion callbacks run).
    // The pack stays usable, with empty lists.
    void CancelAll();

    std::size_t RoutineCount() const { return _routines.size(); }
    std::size_t TweenCount() const { return _tweens.size(); }

private:
    static Platform::Routine DelayedCallRoutine(float delayInSeconds, std::function<void()> action,
                                                bool ignoreTimescale);

    Platform::Ref<Platform::Component> _baseBehaviour;
    std::vector<Platform::RoutineHandle> _routines;  // in start order; finished ones stay until CancelAll
    std::vector<Platform::Tween> _tweens;
};

}  // namespace Vantrel::Tools
