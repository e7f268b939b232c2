// Authoring companions of the catalogue: the list of stage templates and the level editor's palette.
// The running game never consults them.
#pragma once
#include <memory>
#include <vector>

#include "levels/AssetStorage.h"
#include "levels/Fwd.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Levels::Storage {

// Items are stage templates (detached trees holding a Stage component).
class StagesStorage : public Pellomar::AssetStorage<StagesStorage, Platform::SceneObject> {
public:
    static constexpr const char* ASSET_TYPE = "StagesStorage";
    static std::vector<std::shared_ptr<Platform::SceneObject>> GetAllStages();

protected:
    std::string ItemsPath() const override { return "Assets/Resources/Stages"; }
};

class LevelEditorObjects : public Pellomar::SingletonAsset<LevelEditorObjects> {
public:
    static constexpr const char* ASSET_TYPE = "LevelEditorObjects";
    std::shared_ptr<Platform::SceneObject> Enemy;
    std::shared_ptr<Platform::SceneObject> Barrel;
    std::shared_ptr<Platform::SceneObject> Box;
};

}  // namespace Vantrel::Levels::Storage
