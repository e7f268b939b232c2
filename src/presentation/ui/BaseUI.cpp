/*
 * Switches the scene object on and off through SetState, which acts only on a change of state.
 */
#include "presentation/ui/BaseUI.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar {

PLATFORM_COMPONENT(BaseUI);

void BaseUI::Init() {
    BaseUIBehaviour::Init();
    // The state starts as None, so this first Closed passes SetState's equality check and
    // deactivates the object.
    SetState(State::Closed);
}

void BaseUI::Open() { SetState(State::Opened); }
void BaseUI::Close() { SetState(State::Closed); }

void BaseUI::SetState(State state) {
    if (state == _state) return;
    _state = state;
    GetObject().SetActive(state == State::Opened);
}

}  // namespace Pellomar
