/*
 * On a clear, records the win's figures and then plays the confetti from the character's place on
 * screen. Both steps hang on the LevelCleared subscription made at start. The handler checks the
 * game reference once, and Celebrate relies on that check.
 */
#include "game/WinMoment.h"

#include "core/GameEvents.h"
#include "field/Character.h"
#include "game/Game.h"
#include "game/WinSummary.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Screen.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/WinCelebration.h"

namespace Vantrel {

PLATFORM_COMPONENT(WinMoment);

void WinMoment::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
}

void WinMoment::OnStart() {
    GameEvents::LevelCleared.Subscribe(Platform::EventKey(this), [this] { OnLevelCleared(); });
    _subscribed = true;
}

void WinMoment::OnDestroy() {
    if (_subscribed) GameEvents::LevelCleared.Unsubscribe(Platform::EventKey(this));
    _subscribed = false;
}

void WinMoment::OnLevelCleared() {
    if (!_game) return;
    WinSummary::Record(*_game);
    Celebrate();
}

void WinMoment::Celebrate() {
    const auto& ui = _game->Ui();
    auto* celebration =
        ui ? ui->GetObject().GetComponentInChildren<Pellomar::UI::WinCelebration>(true) : nullptr;
    if (!celebration) return;
    Platform::RenderCamera* camera = Platform::RenderCamera::Main();
    // The middle of the screen is used when there is no main camera, no character, or no usable
    // projection.
    glm::vec2 point = Platform::Screen::Size() * 0.5f;
    if (camera && _game->Character()) {
        const glm::vec3 p = camera->WorldToScreenPoint(_game->Character()->Position());
        // A depth of zero or less means the character is not in front of the camera, so its
        // projected x and y are ignored.
        if (p.z > 0.0f) point = Platform::Screen::FromTopLeft({p.x, p.y});
    }
    celebration->Play(point);
}

}  // namespace Vantrel
