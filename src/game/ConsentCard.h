// The consent card: when the game is set to ask and names a collector, the player answers one short
// card before any event is queued (until then the analytics client holds them in memory). Placed
// next to GameUI; it finds its buttons by name below the UI root: "ConsentYesButton" and
// "ConsentNoButton". The answer is stored in the player's settings ("analytics", with
// "analyticsAnswered"), so the card is never shown again; the settings switch changes it later.
#pragma once
#include "platform/routines/Routine.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Pellomar::UI {
class GameUI;
}

namespace Vantrel {

class ConsentCard : public Platform::Component {
public:
    // The player's answer: stored, applied (the held events are queued or dropped), and the card goes.
    void Answer(bool yes);
    bool IsShowing() const { return _showing; }

    void OnCreate() override;
    void OnStart() override;

private:
    Platform::Routine FrameRoutine();
    void Bind(const char* objectName, bool yes);

    Platform::Ref<Pellomar::UI::GameUI> _ui;
    Platform::RoutineHandle _routine;
    bool _showing = false;
};

}  // namespace Vantrel
