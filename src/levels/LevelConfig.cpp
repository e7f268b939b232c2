/*
 * Gives each level config its stage tree, built from a grid only when Stage or StageTemplate first
 * asks for it. OnLoaded or FromLevelFile reads the grid; BuildFromGrid then makes the tree and
 * enters the config in one list shared by all configs. That list caps how many built trees stay
 * alive, and a config that loses its tree keeps its grid and builds again on the next request.
 */
#include "levels/LevelConfig.h"

#include <algorithm>
#include <deque>

#include "levels/LevelImporter.h"
#include "levels/Stage.h"
#include "levels/StagesStorage.h"
#include "platform/scene/Reflect.h"

// The TestLevel slot of the game configuration, which sits below this layer and cannot see the type.
[[maybe_unused]] static const bool TEST_LEVEL_SLOT =
    (Platform::LateAssetSlot<Vantrel::Levels::Storage::LevelConfig>::Make =
         &Platform::MakeAssetSlot<Vantrel::Levels::Storage::LevelConfig>,
     true);

namespace Vantrel::Levels::Storage {

namespace {
// Configs whose stage tree was built from their grid, oldest first.
// Never destroyed: configs held by other statics (the asset cache) may outlive any static here, and
// their destructors still look at this list on the way out.
std::deque<const LevelConfig*>& BuiltFromGrid() {
    static auto* built = new std::deque<const LevelConfig*>();
    return *built;
}
}  // namespace

// The list holds raw pointers, so a config must leave it before it dies, or a later eviction would
// write into freed memory.
LevelConfig::~LevelConfig() {
    auto& built = BuiltFromGrid();
    built.erase(std::remove(built.begin(), built.end(), this), built.end());
}

void LevelConfig::SetStageTemplate(std::shared_ptr<Platform::SceneObject> root) {
    // Leaving the list first shields the new tree from eviction; with the grid gone it could not
    // be rebuilt.
    DropBuiltStage();
    _grid.reset();
    _stageRoot = std::move(root);
    _stage = Platform::Ref<Levels::Stage>(_stageRoot ? _stageRoot->GetComponent<Levels::Stage>() : nullptr);
}

Levels::Stage* LevelConfig::Stage() const {
    if (!_stageRoot) BuildFromGrid();
    return _stage.Get();
}

// The reference follows the member and reads null after an eviction; copy the pointer to keep the
// tree.
const std::shared_ptr<Platform::SceneObject>& LevelConfig::StageTemplate() const {
    if (!_stageRoot) BuildFromGrid();
    return _stageRoot;
}

void LevelConfig::BuildFromGrid() const {
    if (!_grid) return;
    _stageRoot = LevelImporter::BuildStage(*_grid);
    _stage = Platform::Ref<Levels::Stage>(_stageRoot ? _stageRoot->GetComponent<Levels::Stage>() : nullptr);
    if (!_stageRoot) return;
    auto& built = BuiltFromGrid();
    built.erase(std::remove(built.begin(), built.end(), this), built.end());
    built.push_back(this);
    // Eviction goes by build order, not last use. Were the cap 2, building A, B, C would empty A,
    // and asking for A again would empty B.
    while (built.size() > RETAINED_STAGES) {
        const LevelConfig* oldest = built.front();
        built.pop_front();
        oldest->_stage = Platform::Ref<Levels::Stage>();
        oldest->_stageRoot.reset();
    }
}

void LevelConfig::DropBuiltStage() const {
    auto& built = BuiltFromGrid();
    built.erase(std::remove(built.begin(), built.end(), this), built.end());
}

void LevelConfig::Reflect(Platform::Reflector& r) { r.Field("Stage", _stagePath); }

void LevelConfig::OnLoaded() {
    // A tree that is already set wins over the file.
    if (_stagePath.empty() || _stageRoot) return;
    _grid = LevelImporter::ReadFile(_stagePath);
}

std::vector<Levels::Stage*> LevelConfig::GetAllStages() {
    std::vector<Levels::Stage*> stages;
    for (auto& root : StagesStorage::GetAllStages())
        if (root)
            if (auto* stage = root->GetComponent<Levels::Stage>()) stages.push_back(stage);
    return stages;
}

std::shared_ptr<LevelConfig> LevelConfig::FromLevelFile(const std::string& path) {
    auto grid = LevelImporter::ReadFile(path);
    if (!grid) return nullptr;
    auto config = std::make_shared<LevelConfig>();
    config->_stagePath = path;
    config->SetAssetPath(path);
    config->_grid = std::move(grid);
    return config;
}

void LevelConfig::Refresh() { ChangedEvent.Raise(this); }

}  // namespace Vantrel::Levels::Storage
