// One playable level as data: the stage template it is built from. A level file (`*.level`) becomes a
// LevelConfig through the level importer; the config keeps the parsed grid and builds the detached stage
// template tree the first time it is asked for, so a catalogue of many levels costs only what is played.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "levels/Fwd.h"
#include "levels/LevelGrid.h"
#include "platform/assets/DataAsset.h"
#include "platform/events/Event.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Levels::Storage {

class LevelConfig : public Platform::DataAsset {
public:
    static constexpr const char* ASSET_TYPE = "LevelConfig";

    // How many stage trees built from level files stay in memory; older ones are dropped and rebuilt
    // from their grid when asked for again.
    static constexpr std::size_t RETAINED_STAGES = 2;

    LevelConfig() = default;
    LevelConfig(const LevelConfig&) = delete;
    LevelConfig& operator=(const LevelConfig&) = delete;
    ~LevelConfig() override;

    // The stage template the level is built from (a detached tree owned by this config), built from the
    // level's grid on first use; none when it cannot be built.
    Levels::Stage* Stage() const;
    // Keeps the template tree alive and points Stage at its Stage component; such a tree is never dropped.
    void SetStageTemplate(std::shared_ptr<Platform::SceneObject> root);
    const std::shared_ptr<Platform::SceneObject>& StageTemplate() const;
    // Whether the stage tree is in memory now (it is built on demand).
    bool HasBuiltStage() const { return _stageRoot != nullptr; }

    // The parsed grid of a level read from a file (none for a level authored as a stage tree).
    const std::optional<LevelGrid>& Grid() const { return _grid; }

    // The level file the stage was read from, relative to the assets folder (or as given).
    const std::string& StagePath() const { return _stagePath; }

    // A JSON LevelConfig names its level file: {"Stage": "levels/ordered/001-first-steps.level"}.
    void Reflect(Platform::Reflector& r) override;
    void OnLoaded() override;

    // An authoring hook: nothing in the running game raises it or listens.
    static inline Platform::Event<LevelConfig*> ChangedEvent;
    static std::vector<Levels::Stage*> GetAllStages();

    // Reads a level file (a path below the assets folder, or an absolute/relative file path that exists)
    // into a new config; none after one error line naming the file, line and column. The stage tree is
    // built later, when the level is played.
    static std::shared_ptr<LevelConfig> FromLevelFile(const std::string& path);

private:
    void Refresh();
    void BuildFromGrid() const;
    void DropBuiltStage() const;

    std::string _stagePath;
    std::optional<LevelGrid> _grid;  // set for levels read from a file: the stage can be rebuilt from it
    mutable std::shared_ptr<Platform::SceneObject> _stageRoot;
    mutable Platform::Ref<Levels::Stage> _stage;
};

}  // namespace Vantrel::Levels::Storage
