/*
 * Connects game components to the game-wide events for as long as they are initialised. Init
 * raises the base flag and then subscribes; the base tear-down reaches OnBeforeBehaviourDestroy,
 * which unsubscribes. A per-object count ties the two together. Stage events arrive with their
 * stage and by default end in the hooks without arguments.
 */
#include "core/BaseGameBehaviour.h"

#include "core/GameContext.h"
#include "core/GameEvents.h"
#include "core/config/GameConfig.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Objects {

void BaseGameBehaviour::Init() {
    Pellomar::BaseBehaviour::Init();
    AddMainGameEventsListeners();
}

void BaseGameBehaviour::Reflect(Platform::Reflector& r) {
    r.Inject(_game);
    r.Inject(_gameConfig);
}

void BaseGameBehaviour::OnBeforeBehaviourDestroy() {
    RemoveMainGameEventsListeners();
    Pellomar::BaseBehaviour::OnBeforeBehaviourDestroy();
}

// A subclass may override either form, but overriding this one without calling it cuts off the
// plain hook.
void BaseGameBehaviour::OnStageCleared(Levels::Stage*) { OnStageCleared(); }
void BaseGameBehaviour::OnStageStarted(Levels::Stage*) { OnStageStarted(); }

namespace {
using StageHandler = void (BaseGameBehaviour::*)(Levels::Stage*);
using PlainHandler = void (Pellomar::BaseBehaviour::*)();
}  // namespace

// The list must match the one in RemoveMainGameEventsListeners: a handler missing there would stay
// subscribed after the count reached zero.
void BaseGameBehaviour::AddMainGameEventsListeners() {
    if (!ListensToGameEvents()) return;
    // Init may run more than once; each run subscribes again, and each removal takes one set away.
    ++_gameEventSubscriptions;
    // The cast fixes the signature; the call stays virtual, so a subclass override runs.
    GameEvents::LevelLoaded.Subscribe(this, static_cast<PlainHandler>(&BaseBehaviour::OnLevelLoaded));
    GameEvents::LevelStarted.Subscribe(this, static_cast<PlainHandler>(&BaseBehaviour::OnLevelStarted));
    GameEvents::LevelFailed.Subscribe(this, static_cast<PlainHandler>(&BaseBehaviour::OnLevelFailed));
    GameEvents::LevelCleared.Subscribe(this, static_cast<PlainHandler>(&BaseBehaviour::OnLevelCleared));
    GameEvents::StageStarted.Subscribe(this, static_cast<StageHandler>(&BaseGameBehaviour::OnStageStarted));
    GameEvents::StageCleared.Subscribe(this, static_cast<StageHandler>(&BaseGameBehaviour::OnStageCleared));
}

void BaseGameBehaviour::RemoveMainGameEventsListeners() {
    // A behaviour that never subscribed has nothing to remove, and the destructor's loop relies on
    // the count falling by one per call.
    if (_gameEventSubscriptions == 0) return;
    --_gameEventSubscriptions;
    GameEvents::LevelLoaded.Unsubscribe(this, static_cast<PlainHandler>(&BaseBehaviour::OnLevelLoaded));
    GameEvents::LevelStarted.Unsubscribe(this, static_cast<PlainHandler>(&BaseBehaviour::OnLevelStarted));
    GameEvents::LevelFailed.Unsubscribe(this, static_cast<PlainHandler>(&BaseBehaviour::OnLevelFailed));
    GameEvents::LevelCleared.Unsubscribe(this, static_cast<PlainHandler>(&BaseBehaviour::OnLevelCleared));
    GameEvents::StageStarted.Unsubscribe(this, static_cast<StageHandler>(&BaseGameBehaviour::OnStageStarted));
    GameEvents::StageCleared.Unsubscribe(this, static_cast<StageHandler>(&BaseGameBehaviour::OnStageCleared));
}

void BaseGameObject::Init() {
    BaseGameBehaviour::Init();
    if (!VisualRoot) {
        Platform::Transform* t = transform();
        // A root filled in by Reflect is kept; otherwise the first child serves, or the object's
        // own transform when it has no children.
        VisualRoot = Platform::Ref<Platform::Transform>(t->ChildCount() > 0 ? t->Child(0) : t);
    }
}

void BaseGameObject::Reflect(Platform::Reflector& r) {
    BaseGameBehaviour::Reflect(r);
    r.Ref("VisualRoot", VisualRoot);
}

BaseGameObject* BaseGameObject::SetStage(Platform::Ref<Levels::Stage> stage) {
    _stage = std::move(stage);
    return this;
}

}  // namespace Vantrel::Objects

namespace Vantrel::Tools::Utils {

void BeforeDestroyBaseBehaviourWithChildren(Pellomar::BaseBehaviour* baseBehaviour) {
    if (!baseBehaviour) return;
    auto components = baseBehaviour->GetObject().GetComponentsInChildren<Pellomar::BaseBehaviour>(false);
    for (auto* c : components) c->BeforeDestroyBehaviour(0);
    // Covers a component the search left out, such as one on an inactive object. If it was already
    // torn down in the loop, its cleared _inited makes this call do nothing.
    baseBehaviour->BeforeDestroyBehaviour(0);
}

}  // namespace Vantrel::Tools::Utils
