/*
 * Wires a level to its stage and to the game. CreateStage has to run first, because Init hands on
 * to the stage it builds and OnLevelLoaded reports that same stage to the Game. When a stage is
 * finished, the Game hears of the stage and then of the level.
 */
#include "levels/Level.h"

#include "core/GameContext.h"
#include "core/GameTime.h"
#include "levels/LevelBuilder.h"
#include "levels/LevelConfig.h"
#include "levels/Stage.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Scene.h"
#include "presentation/cameras/GameCameras.h"
#include "presentation/feedback/TriggerHaptic.h"

namespace Vantrel::Levels {

PLATFORM_COMPONENT(Level);

void Level::Reflect(Platform::Reflector& r) {
    BaseGameBehaviour::Reflect(r);
    r.Inject(_levelBuilder);
    r.Inject(_cameras);
    r.Inject(_gameTime);
    r.Asset("Config", _config);
}

Level* Level::CreateStage(const std::shared_ptr<Storage::LevelConfig>& config, bool) {
    _config = config;
    // With no builder injected, the first active scene root that yields one is used and kept, so a
    // later call skips the search.
    if (!_levelBuilder) {
        if (auto* scene = GetObject().GetScene())
            for (auto& root : scene->Roots())
                if (root->ActiveInHierarchy())
                    if (auto* builder = root->GetComponentInChildren<LevelBuilder>(false)) {
                        _levelBuilder = Platform::Ref<LevelBuilder>(builder);
                        break;
                    }
    }
    // A restart builds its stage exactly like a first load.
    if (_levelBuilder)
        _stage = Platform::Ref<Levels::Stage>(_levelBuilder->CreateLevelStage(*this, config, false));
    // Returned even when no builder was found; _stage then keeps its old value, null on a fresh
    // level, which Init tolerates.
    return this;
}

void Level::Init() {
    BaseGameBehaviour::Init();
    if (_stage) _stage->Init();
}

void Level::OnLevelLoaded() {
    BaseGameBehaviour::OnLevelLoaded();
    if (_game)
        _game->OnStageStarted(Stage());
    else
        Platform::Log::ErrorOnce("Level: no Game injected; its stage start is not raised");
}

void Level::OnLevelStarted() {
    BaseGameBehaviour::OnLevelStarted();
    Tools::Utils::TriggerHaptic(Tools::HapticType::Light, "level is started");
}

void Level::OnStageFinishReached() { ClearStage(Stage()); }

void Level::ClearStage(Levels::Stage* stage) {
    if (!_game) return;
    // The stage's clearing is raised before the level's, so handlers of the second can count on
    // the first having run.
    _game->OnStageCleared(stage);
    _game->OnLevelCleared();
}

}  // namespace Vantrel::Levels
