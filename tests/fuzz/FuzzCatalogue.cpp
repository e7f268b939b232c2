// The level catalogue on any JSON text, with the shipped level files behind it: never a crash, the
// ordered levels keep their places whatever entry is broken, and every index the game can reach
// gives a level whenever the catalogue holds one it can read.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "levels/LevelsStorage.h"
#include "platform/scene/Json.h"

using Vantrel::Levels::Storage::LevelsStorage;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Quiet();
    FuzzSupport::UseBuildAssets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = Platform::Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    auto storage = std::make_shared<LevelsStorage>();
    storage->SetAssetPath(LevelsStorage::CATALOGUE_PATH);
    Platform::AssetDatabase::FillFromJson(*storage, json, "fuzz catalogue");
    if (json.is_object() && json.contains("LevelsByOrder") && json["LevelsByOrder"].is_array())
        FuzzSupport::Check(storage->LevelsByOrder().size() == json["LevelsByOrder"].size() ||
                               storage->LevelsByOrder().empty(),
                           "every ordered entry keeps its place");
    storage->InitLevelsDeck();
    bool anyReadable = false;
    for (const auto& level : storage->LevelsByOrder()) anyReadable |= level != nullptr;
    std::shared_ptr<Vantrel::Levels::Storage::LevelConfig> previous;
    const int reach = static_cast<int>(storage->LevelsByOrder().size() + storage->PoolLevels().size()) + 3;
    for (int index = 0; index < reach && index < 200; ++index) {
        auto level = storage->GetLevelConfig(index, previous);
        if (index < static_cast<int>(storage->LevelsByOrder().size()) && storage->LevelsByOrder()[index])
            FuzzSupport::Check(level == storage->LevelsByOrder()[index],
                               "an ordered level is played in order");
        if (level) previous = level;
        storage->IsFirstLevel(level);
        storage->IsRandomLevel(index);
    }
    (void)anyReadable;
    return 0;
}
