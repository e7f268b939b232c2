// One playable level as data: the stage template it is built from. A level file (`*.level`) becomes a
// LevelConfig through the level importer; the config owns the detached stage template tree.
#pragma once
#include <memory>
#include <string>

#include "platform/assets/DataAsset.h"
#include "platform/events/Event.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Levels {
class Stage;
}

namespace Vantrel::Levels::Storage {

class LevelConfig : public Platform::DataAsset {
public:
    static constexpr const char* ASSET_TYPE = "LevelConfig";

    // The stage template the level is built from (a detached tree owned by this config).
    Levels::Stage* Stage() const { return _stage.Get(); }
    // Keeps the template tree alive and points Stage at its Stage component.
    void SetStageTemplate(std::shared_ptr<Platform::SceneObject> root);
    const std::shared_ptr<Platform::SceneObject>& StageTemplate() const { return _stageRoot; }

    // The level file the stage was read from, relative to the assets folder (or as given).
    const std::string& StagePath() const { return _stagePath; }

    // A JSON LevelConfig names its level file: {"Stage": "levels/ordered/01-first-steps.level"}.
    void Reflect(Platform::Reflector& r) override;
    void OnLoaded() override;

    // An authoring hook: nothing in the running game raises it or listens.
    static inline Platform::Event<LevelConfig*> ChangedEvent;
    static std::vector<Levels::Stage*> GetAllStages();

    // Reads a level file (a path below the assets folder, or an absolute/relative file path that exists)
    // into a new config; none after one error line naming the file, line and column.
    static std::shared_ptr<LevelConfig> FromLevelFile(const std::string& path);

private:
    void Refresh();

    std::string _stagePath;
    std::shared_ptr<Platform::SceneObject> _stageRoot;
    Platform::Ref<Levels::Stage> _stage;
};

}  // namespace Vantrel::Levels::Storage
