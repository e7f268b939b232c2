// A running level: the clone of the shared level template with its stage built from a LevelConfig.
// It initialises its stage and reports the stage start; Game creates, initialises and destroys it.
#pragma once
#include <memory>

#include "core/BaseGameBehaviour.h"
#include "core/Fwd.h"
#include "levels/Fwd.h"
#include "platform/di/Factory.h"
#include "platform/scene/Ref.h"
#include "presentation/Fwd.h"

namespace Platform {
class Transform;
}

namespace Vantrel::Levels {

namespace Storage {
class LevelConfig;
}
class LevelBuilder;
class Stage;

class Level : public Vantrel::Objects::BaseGameBehaviour {
public:
    // The injectable level factory: (config, parent transform, isRestart) -> an injected level with its
    // stage built, not yet initialised.
    class Factory
        : public Platform::Factory<Level, std::shared_ptr<Storage::LevelConfig>, Platform::Transform*, bool> {
    };

    Level* CreateStage(const std::shared_ptr<Storage::LevelConfig>& config, bool isRestart);

    const std::shared_ptr<Storage::LevelConfig>& Config() const { return _config; }
    Levels::Stage* Stage() const { return _stage.Get(); }
    LevelBuilder* Builder() const { return _levelBuilder.Get(); }

    void Init() override;
    void OnLevelLoaded() override;
    void OnLevelStarted() override;
    void Reflect(Platform::Reflector& r) override;

private:
    void OnStageFinishReached();
    void ClearStage(Levels::Stage* stage);

    Platform::Ref<LevelBuilder> _levelBuilder;
    Platform::Ref<Cameras::GameCameras> _cameras;
    Platform::Ref<Vantrel::Objects::GameTime> _gameTime;
    std::shared_ptr<Storage::LevelConfig> _config;
    Platform::Ref<Levels::Stage> _stage;
};

}  // namespace Vantrel::Levels
