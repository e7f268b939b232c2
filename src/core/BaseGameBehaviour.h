// The game's component bases: BaseGameBehaviour receives the game and its configuration by injection
// and, once initialised, hears the game events; BaseGameObject adds a visual root and its stage link.
#pragma once
#include <memory>

#include "core/BaseBehaviour.h"
#include "core/Fwd.h"
#include "platform/scene/Ref.h"

namespace Vantrel {
namespace Levels {
class Stage;
}
}  // namespace Vantrel

namespace Vantrel::Objects {

class BaseGameBehaviour : public Pellomar::BaseBehaviour {
public:
    using Pellomar::BaseBehaviour::OnStageCleared;
    using Pellomar::BaseBehaviour::OnStageStarted;

    BaseGameBehaviour() = default;
    BaseGameBehaviour& operator=(const BaseGameBehaviour&) = delete;
    // An object released without the scene's destroy pass (a detached effect that outlived its block)
    // must still leave the game events, or the next raise would call into freed memory.
    ~BaseGameBehaviour() override {
        while (_gameEventSubscriptions > 0) RemoveMainGameEventsListeners();
    }

    void Init() override;
    void Reflect(Platform::Reflector& r) override;

protected:
    void OnBeforeBehaviourDestroy() override;
    virtual void OnStageCleared(Levels::Stage* stage);
    virtual void OnStageStarted(Levels::Stage* stage);

    void AddMainGameEventsListeners();
    void RemoveMainGameEventsListeners();
    // False for behaviours that handle none of the game events: thousands of blocks then cost no
    // subscriptions to load and tear down.
    virtual bool ListensToGameEvents() const { return true; }

    Platform::Ref<GameContext> _game;
    std::shared_ptr<Configs::GameConfig> _gameConfig;

private:
    int _gameEventSubscriptions = 0;
};

class BaseGameObject : public BaseGameBehaviour {
public:
    void Init() override;
    void Reflect(Platform::Reflector& r) override;

    Levels::Stage* Stage() const { return _stage.Get(); }
    // Takes a handle, so the stage type stays incomplete here: the caller converts its Stage*.
    BaseGameObject* SetStage(Platform::Ref<Levels::Stage> stage);

    // Root of the object's visible parts; filled by Init when empty.
    Platform::Ref<Platform::Transform> VisualRoot;

private:
    Platform::Ref<Levels::Stage> _stage;
};

}  // namespace Vantrel::Objects

namespace Vantrel::Levels::Objects {
// A stage object with no behaviour of its own.
class Box : public Vantrel::Objects::BaseGameObject {};
}  // namespace Vantrel::Levels::Objects

namespace Vantrel::Tools::Utils {
// Tears down every initialised component on the object and its active descendants, then the
// component itself, so their handlers stop at once although the objects live until the frame ends.
void BeforeDestroyBaseBehaviourWithChildren(Pellomar::BaseBehaviour* baseBehaviour);
}  // namespace Vantrel::Tools::Utils
