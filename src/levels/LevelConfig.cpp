#include "levels/LevelConfig.h"

#include "levels/LevelImporter.h"
#include "levels/Stage.h"
#include "levels/StagesStorage.h"
#include "platform/scene/Reflect.h"

// The TestLevel slot of the game configuration, which sits below this layer and cannot see the type.
template Platform::AssetSlot Platform::MakeAssetSlot(std::shared_ptr<Vantrel::Levels::Storage::LevelConfig>&);

namespace Vantrel::Levels::Storage {

void LevelConfig::SetStageTemplate(std::shared_ptr<Platform::SceneObject> root) {
    _stageRoot = std::move(root);
    _stage = Platform::Ref<Levels::Stage>(_stageRoot ? _stageRoot->GetComponent<Levels::Stage>() : nullptr);
}

void LevelConfig::Reflect(Platform::Reflector& r) { r.Field("Stage", _stagePath); }

void LevelConfig::OnLoaded() {
    if (_stagePath.empty() || _stageRoot) return;
    SetStageTemplate(LevelImporter::ImportFile(_stagePath));
}

std::vector<Levels::Stage*> LevelConfig::GetAllStages() {
    std::vector<Levels::Stage*> stages;
    for (auto& root : StagesStorage::GetAllStages())
        if (root)
            if (auto* stage = root->GetComponent<Levels::Stage>()) stages.push_back(stage);
    return stages;
}

std::shared_ptr<LevelConfig> LevelConfig::FromLevelFile(const std::string& path) {
    auto root = LevelImporter::ImportFile(path);
    if (!root) return nullptr;
    auto config = std::make_shared<LevelConfig>();
    config->_stagePath = path;
    config->SetAssetPath(path);
    config->SetStageTemplate(std::move(root));
    return config;
}

void LevelConfig::Refresh() { ChangedEvent.Raise(this); }

}  // namespace Vantrel::Levels::Storage
