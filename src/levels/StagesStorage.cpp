/*
 * Returns a copy of the stage template list, empty when no storage asset is found.
 */
#include "levels/StagesStorage.h"

namespace Vantrel::Levels::Storage {

std::vector<std::shared_ptr<Platform::SceneObject>> StagesStorage::GetAllStages() {
    auto storage = Instance();
    if (!storage) return {};
    return storage->Items;
}

}  // namespace Vantrel::Levels::Storage
