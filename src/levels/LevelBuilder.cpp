/*
 * Copies the config's stage template under the level's transform, then places and scales the copy
 * by its own Offset and Scale; when Copy yields nothing, the caller gets null and must cope
 * without a stage.
 */
#include "levels/LevelBuilder.h"

#include "core/ExtensionMethods.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "levels/Stage.h"
#include "platform/scene/ComponentRegistry.h"

namespace Vantrel::Levels {

PLATFORM_COMPONENT(LevelBuilder);

Stage* LevelBuilder::CreateLevelStage(Level& level, const std::shared_ptr<Storage::LevelConfig>& config,
                                      bool) {
    const Stage* stageTemplate = config ? config->Stage() : nullptr;
    Stage* stage = Pellomar::ExtensionMethods::Copy(stageTemplate, level.transform(), true);
    if (!stage) return nullptr;
    stage->PlaceAtPosition(stage->Offset());
    stage->transform()->SetLocalScale(stage->Scale());
    return stage;
}

}  // namespace Vantrel::Levels
