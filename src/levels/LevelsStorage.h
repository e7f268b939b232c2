// The level catalogue: ordered levels by stored index, then a shuffled pool without repetition that
// avoids repeating the previous level. Read from levels/catalogue.json, whose entries are level file
// names relative to the catalogue's folder. A level file is read the first time it is asked for (a start
// needs one level of hundreds). A malformed level file is reported by the reader then and keeps its
// place as an empty entry: the ordered levels after it keep their numbers, and when play reaches it a
// pool level stands in (reported once).
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Deck.h"
#include "levels/AssetStorage.h"
#include "levels/LevelConfig.h"

namespace Vantrel::Levels::Storage {

class LevelsStorage : public Pellomar::AssetStorage<LevelsStorage, LevelConfig> {
public:
    static constexpr const char* ASSET_TYPE = "LevelsStorage";
    static constexpr const char* CATALOGUE_PATH = "levels/catalogue.json";

    // The catalogue asset: a "$type": "LevelsStorage" asset when one exists, else CATALOGUE_PATH.
    static std::shared_ptr<LevelsStorage> Instance();
    static void ForgetInstance();

    void InitLevelsDeck();
    std::shared_ptr<LevelConfig> GetLevelConfig(int currentLevelNum,
                                                const std::shared_ptr<LevelConfig>& previousConfig);
    bool IsRandomLevel(int currentLevelNum) const { return currentLevelNum >= _normalLevelsNum; }
    bool IsFirstLevel(const std::shared_ptr<LevelConfig>& level) const;

    // How many ordered levels there are, read or not.
    int OrderedCount() const { return static_cast<int>(_levelsByOrder.size()); }
    // The ordered level of that index, read now if it was not; none out of range or when unreadable.
    std::shared_ptr<LevelConfig> OrderedLevel(int index) const;
    // Every ordered level (each read now if it was not) and every pool level: for the callers that
    // look through all of them (the map, tools); a start asks for one level by its index instead.
    const std::vector<std::shared_ptr<LevelConfig>>& LevelsByOrder() const;
    const std::vector<std::shared_ptr<LevelConfig>>& PoolLevels();
    // Whether `level` is the ordered level of that index (not a pool level standing in for it).
    bool IsOrderedLevel(int currentLevelNum, const std::shared_ptr<LevelConfig>& level) const;
    // Names this catalogue's lists (their files in order and where the pool starts): 16 hex digits
    // that change whenever a level is added, removed, renamed or moved, the same on every platform.
    // Events carry it, so levels of two catalogues are never counted as one.
    const std::string& CatalogueVersion() const { return _catalogueVersion; }
    // Builds a catalogue in code (tests, tools): the lists as given.
    void SetLevels(std::vector<std::shared_ptr<LevelConfig>> byOrder,
                   std::vector<std::shared_ptr<LevelConfig>> items, int randomStartIndex);

    void Reflect(Platform::Reflector& r) override;
    void OnLoaded() override;

protected:
    std::string ItemsPath() const override { return "Assets/Resources/Levels"; }

private:
    // The pool is read through PoolLevels: the list itself is empty until then.
    using AssetStorage::Items;

    std::vector<std::shared_ptr<LevelConfig>> GetLevelsForRandom();
    std::shared_ptr<LevelConfig> Import(const std::string& name) const;
    void NameVersion(const std::vector<std::string>& ordered, const std::vector<std::string>& items);

    std::vector<std::string> _levelsByOrderNames;
    std::vector<std::string> _itemNames;
    std::string _folder;
    // Filled as levels are asked for; Items (the pool) all at once, at the first pool level.
    mutable std::vector<std::shared_ptr<LevelConfig>> _levelsByOrder;
    mutable std::vector<bool> _orderedRead;
    bool _poolRead = true;
    Pellomar::Scripts::Tools::Deck<std::shared_ptr<LevelConfig>> _randomLevelsDeck;
    // The deck is dealt from the pool's levels, so it is made at the first pool level, not at the start.
    bool _deckMade = false;
    int _normalLevelsNum = 0;
    std::set<int> _reportedUnreadable;
    std::string _catalogueVersion;

    static inline std::shared_ptr<LevelsStorage> _catalogue;
};

}  // namespace Vantrel::Levels::Storage
