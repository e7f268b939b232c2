/*
 * Finds the catalogue, turns its file names into level configs on demand and picks the level to
 * play for a number. Loading fills the name lists, then OnLoaded sizes the empty slots and resets
 * what was read; SetLevels takes the place of both. InitLevelsDeck must run after either and
 * before GetLevelConfig, because it fixes how many numbers count as ordered; until then that is 0
 * and each number gets a pool level. The const readers fill mutable slots, so even a lookup can
 * read a file.
 */
#include "levels/LevelsStorage.h"

#include <cstdint>
#include <map>
#include <string_view>

#include "platform/log/Log.h"

#include "platform/assets/AssetDatabase.h"
#include "platform/scene/Reflect.h"

namespace Vantrel::Levels::Storage {

std::shared_ptr<LevelsStorage> LevelsStorage::Instance() {
    if (_catalogue) return _catalogue;
    // The shipped catalogue carries no "$type" marker; its fixed path is the fallback.
    _catalogue = SingletonAsset<LevelsStorage>::Instance();
    if (!_catalogue && Platform::AssetDatabase::Exists(CATALOGUE_PATH))
        _catalogue = Platform::AssetDatabase::Load<LevelsStorage>(CATALOGUE_PATH);
    return _catalogue;
}

// Both caches go: Instance asks the base one first once its own pointer is empty.
void LevelsStorage::ForgetInstance() {
    _catalogue = nullptr;
    SingletonAsset<LevelsStorage>::ForgetInstance();
}

void LevelsStorage::Reflect(Platform::Reflector& r) {
    r.Field("RandomStartIndex", _randomStartIndex);
    r.Field("AutoParse", AutoParseField());
    r.Field("LevelsByOrder", _levelsByOrderNames);
    r.Field("Items", _itemNames);
}

std::shared_ptr<LevelConfig> LevelsStorage::Import(const std::string& name) const {
    const std::string path = _folder + name;
    // One config per level file, shared by both lists and by later loads of the same path.
    static std::map<std::string, std::weak_ptr<LevelConfig>> imported;
    // The map holds weak pointers and keeps no level alive by itself; an expired entry is read
    // again and replaced.
    if (auto it = imported.find(path); it != imported.end())
        if (auto config = it->second.lock()) return config;
    auto config = LevelConfig::FromLevelFile(path);
    // The importer has written the file's error line. The entry keeps its place (empty), so the levels
    // after it keep their numbers.
    if (!config) return nullptr;
    imported[path] = config;
    Platform::AssetDatabase::Put<LevelConfig>(path, config);
    return config;
}

void LevelsStorage::OnLoaded() {
    const std::string& self = AssetPath();
    const size_t slash = self.find_last_of('/');
    // With the path "levels/catalogue.json" the folder is "levels/", slash included, so Import can
    // append a name directly.
    _folder = slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
    _levelsByOrder.assign(_levelsByOrderNames.size(), nullptr);
    _orderedRead.assign(_levelsByOrderNames.size(), false);
    Items.clear();
    _poolRead = false;
    _deckMade = false;
    NameVersion(_levelsByOrderNames, _itemNames);
}

std::shared_ptr<LevelConfig> LevelsStorage::OrderedLevel(int index) const {
    if (index < 0 || index >= OrderedCount()) return nullptr;
    const auto at = static_cast<size_t>(index);
    if (!_orderedRead[at]) {
        // Marked before the read, so a file that fails is not read and reported again at each
        // lookup.
        _orderedRead[at] = true;
        if (at < _levelsByOrderNames.size()) _levelsByOrder[at] = Import(_levelsByOrderNames[at]);
    }
    return _levelsByOrder[at];
}

const std::vector<std::shared_ptr<LevelConfig>>& LevelsStorage::LevelsByOrder() const {
    for (int i = 0; i < OrderedCount(); ++i) OrderedLevel(i);
    return _levelsByOrder;
}

const std::vector<std::shared_ptr<LevelConfig>>& LevelsStorage::PoolLevels() {
    if (!_poolRead) {
        _poolRead = true;
        Items.clear();
        // An unreadable file is stored as an empty entry, since _randomStartIndex counts positions
        // in the list as written.
        for (const auto& name : _itemNames) Items.push_back(Import(name));
    }
    return Items;
}

void LevelsStorage::SetLevels(std::vector<std::shared_ptr<LevelConfig>> byOrder,
                              std::vector<std::shared_ptr<LevelConfig>> items, int randomStartIndex) {
    _levelsByOrder = std::move(byOrder);
    // Counts as read already, so no lookup replaces a given level, even an empty one, with a file.
    _orderedRead.assign(_levelsByOrder.size(), true);
    Items = std::move(items);
    _poolRead = true;
    _deckMade = false;
    _randomStartIndex = randomStartIndex;
    auto names = [](const std::vector<std::shared_ptr<LevelConfig>>& levels) {
        std::vector<std::string> list;
        for (const auto& level : levels) list.push_back(level ? level->StagePath() : std::string());
        return list;
    };
    NameVersion(names(_levelsByOrder), names(Items));
}

// FNV-1a over the lists as written: integer arithmetic alone, so native and browser builds agree.
void LevelsStorage::NameVersion(const std::vector<std::string>& ordered,
                                const std::vector<std::string>& items) {
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](std::string_view text) {
        for (const char c : text) {
            // Through unsigned char because the sign of plain char varies by platform and would
            // change the hash for non-ASCII names.
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        hash ^= 0xFF;  // a byte no name holds ends each part, so ["ab","c"] and ["a","bc"] differ
        hash *= 1099511628211ull;
    };
    // The labels mark where each list begins, so moving the last ordered name to the head of the
    // pool changes the version.
    add("LevelsByOrder");
    for (const auto& name : ordered) add(name);
    add("Items");
    for (const auto& name : items) add(name);
    add("RandomStartIndex " + std::to_string(_randomStartIndex));
    static constexpr char HEX[] = "0123456789abcdef";
    _catalogueVersion.assign(16, '0');
    // Filled from the right, lowest four bits first; a hash of 0x2f gives fourteen zeros and then
    // 2f.
    for (int i = 15; i >= 0; --i, hash >>= 4)
        _catalogueVersion[static_cast<std::size_t>(i)] = HEX[hash & 0xF];
}

// Compares identity, not content, which works because Import hands out one shared config per path.
// The null test matters: an unreadable entry is null too and would equal a null level.
bool LevelsStorage::IsOrderedLevel(int currentLevelNum, const std::shared_ptr<LevelConfig>& level) const {
    return level && OrderedLevel(currentLevelNum) == level;
}

std::vector<std::shared_ptr<LevelConfig>> LevelsStorage::GetLevelsForRandom() {
    std::vector<std::shared_ptr<LevelConfig>> list;
    const auto& pool = PoolLevels();
    // Clamped before the cast, as a negative index would become a huge size_t and skip the whole
    // pool. With start 2 and a pool of A, empty, C, D the list is C, D.
    for (size_t i = static_cast<size_t>(std::max(0, _randomStartIndex)); i < pool.size(); ++i)
        if (pool[i]) list.push_back(pool[i]);
    return list;
}

void LevelsStorage::InitLevelsDeck() {
    _randomLevelsDeck = Pellomar::Scripts::Tools::Deck<std::shared_ptr<LevelConfig>>();
    _randomLevelsDeck.DeckName = "random levels";
    _deckMade = false;
    _normalLevelsNum = OrderedCount();
}

std::shared_ptr<LevelConfig> LevelsStorage::GetLevelConfig(
    int currentLevelNum, const std::shared_ptr<LevelConfig>& previousConfig) {
    if (currentLevelNum >= 0 && currentLevelNum < _normalLevelsNum) {
        if (auto ordered = OrderedLevel(currentLevelNum)) return ordered;
        // An ordered level whose file could not be read is passed over: a pool level is played under
        // its number, and the levels after it keep theirs.
        if (_reportedUnreadable.insert(currentLevelNum).second) {
            const size_t at = static_cast<size_t>(currentLevelNum);
            Platform::Log::Error(
                "level " + std::to_string(currentLevelNum + 1) + " of the catalogue ('" +
                (at < _levelsByOrderNames.size() ? _levelsByOrderNames[at] : std::string("?")) +
                "') could not be read; a level of the random pool is played in its place");
        }
    }
    if (!_deckMade) {
        _randomLevelsDeck.Init(GetLevelsForRandom());
        _deckMade = true;
    }
    auto first = _randomLevelsDeck.GetRandom();
    if (first != previousConfig) return first;
    auto second = _randomLevelsDeck.GetRandom();
    // Put back only after the second draw; returned earlier, it could come straight out again.
    _randomLevelsDeck.AddToDeck(previousConfig);
    return second;
}

bool LevelsStorage::IsFirstLevel(const std::shared_ptr<LevelConfig>& level) const {
    return level && level == OrderedLevel(0);
}

}  // namespace Vantrel::Levels::Storage
