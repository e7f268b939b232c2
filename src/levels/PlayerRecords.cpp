/*
 * Reads, corrects and writes the player's small records, and carries them over when level files
 * are renamed. Each operation loads its whole JSON object from the store, changes it and writes it
 * back at once, so nothing is cached here between calls. ReadObject turns damaged text into an
 * empty object after setting a copy aside, while the renaming uses ReadLevelRecord, which leaves
 * such text alone. Values out of range are clamped for stars and hints, but a streak with a wrong
 * field is dropped as a whole.
 */
#include "levels/PlayerRecords.h"

#include <algorithm>
#include <vector>

#include "levels/LevelDaily.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/log/Log.h"
#include "platform/scene/Json.h"
#include "platform/storage/JsonRecord.h"
#include "platform/storage/PreferenceStore.h"

namespace Vantrel::Records {

namespace {
void KeepAside(Platform::PreferenceStore& store, const std::string& key, const std::string& text,
               std::string_view what) {
    const std::string prefix = key + ".damaged-";
    // Said and kept once: a copy of the same text already there means the player has been told.
    for (const std::string& existing : store.Keys())
        if (existing.starts_with(prefix) && store.GetString(existing) == text) return;
    const std::string stamp = Platform::PreferenceStore::TimeStamp();
    std::string copyKey = prefix + stamp;
    // Two different texts damaged within the same stamp get separate keys: the stamp alone, then
    // -2, -3 and so on, so no copy overwrites another.
    for (int n = 2; store.HasKey(copyKey); ++n) copyKey = prefix + stamp + "-" + std::to_string(n);
    store.SetString(copyKey, text);
    store.Save();
    Platform::Log::Error("The " + std::string(what) +
                         " could not be read and starts afresh; its text is kept " +
                         "under the preference key \"" + copyKey + "\"");
}

// A missing field is no error and gives `lo`; a wrong type or a value out of range clears `ok`,
// which is never set to true here, so one flag can gather the result of several reads.
int IntIn(const Platform::Json& object, const char* name, int lo, int hi, bool& ok) {
    auto it = object.find(name);
    if (it == object.end()) return lo;
    // The range is tested in 64 bits before the narrowing read below, so 4294967297 is refused and
    // not cut down to 1.
    if (!it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi) {
        ok = false;
        return lo;
    }
    return it->get<int>();
}

// Dates are stored as text and worked with as day numbers. As in IntIn, an absent field is valid
// and means no day; only text that ParseDate refuses or another type clears `ok`.
int64_t DayIn(const Platform::Json& object, const char* name, bool& ok) {
    auto it = object.find(name);
    if (it == object.end()) return StreakRecord::NONE;
    if (!it->is_string()) {
        ok = false;
        return StreakRecord::NONE;
    }
    const auto date = Levels::ParseDate(it->get<std::string>());
    if (!date) {
        ok = false;
        return StreakRecord::NONE;
    }
    return Levels::DayNumber(*date);
}
}  // namespace

Platform::Json ReadObject(Platform::PreferenceStore& store, const char* key, std::string_view what) {
    if (!store.HasKey(key)) return Platform::Json::object();
    const std::string text = store.GetString(key);
    auto json = Platform::Json::parse(text, nullptr, false);
    if (!json.is_discarded() && json.is_object()) return json;
    // The damaged text also stays under its own key until the next write, so this line can be
    // reached on every read till then; KeepAside ignores a text it already holds.
    KeepAside(store, key, text, what);
    return Platform::Json::object();
}

void WriteObject(Platform::PreferenceStore& store, const char* key, const Platform::Json& object) {
    store.SetString(key, object.dump());
    store.Save();
}

int StarsRecord::Best(Platform::PreferenceStore& store, const std::string& levelFile) {
    const Platform::Json stars = ReadObject(store, KEY, "record of stars");
    auto it = stars.find(levelFile);
    if (it == stars.end() || !it->is_number_integer()) return 0;
    return std::clamp(it->get<int>(), 0, 3);
}

// An entry that is not an integer counts as 0 stars, so the first win replaces it. Storage is
// written only on an improvement: with 2 stored, a result of 1 or 2 writes nothing and returns 2.
int StarsRecord::Record(Platform::PreferenceStore& store, const std::string& levelFile, int stars) {
    Platform::Json record = ReadObject(store, KEY, "record of stars");
    int before = 0;
    if (auto it = record.find(levelFile); it != record.end() && it->is_number_integer())
        before = std::clamp(it->get<int>(), 0, 3);
    if (stars > before) {
        record[levelFile] = std::clamp(stars, 0, 3);
        WriteObject(store, KEY, record);
    }
    return before;
}

namespace {
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool IsLevelName(const std::string& name) {
    constexpr std::string_view SUFFIX = ".level";
    return name.size() > SUFFIX.size() && name.ends_with(SUFFIX) && name.back() != '/' &&
           BaseName(name).size() > SUFFIX.size();
}

// Moves the integer values of `record` from old keys to new ones in one step, so a table that hands
// one name on to another puzzle (a -> b while b -> c) moves each value once: a key that is an old
// name holds the old puzzle's value, never the new one's. The new key keeps the better value.
int MoveValues(Platform::Json& record, const std::vector<std::pair<std::string, std::string>>& moves,
               bool moreIsBetter) {
    auto better = [moreIsBetter](int64_t a, int64_t b) {
        return moreIsBetter ? std::max(a, b) : std::min(a, b);
    };
    // Values are read from this snapshot while `record` changes. With a = 2, b = 3 and the moves a
    // -> b, b -> c, the result is b = 2, c = 3, whatever the order of the moves.
    const Platform::Json before = record;
    std::map<std::string, int64_t> moved;
    int count = 0;
    for (const auto& [from, to] : moves) {
        auto it = before.find(from);
        // Neither stars nor swipes are below zero: such a value is no record to carry over.
        if (it == before.end() || !it->is_number_integer() || it->get<int64_t>() < 0) continue;
        const int64_t value = it->get<int64_t>();
        auto [slot, fresh] = moved.emplace(to, value);
        if (!fresh) slot->second = better(slot->second, value);
        record.erase(from);
        ++count;
    }
    for (const auto& [to, value] : moved) {
        bool toIsOld = false;
        for (const auto& move : moves) toIsOld = toIsOld || move.first == to;
        auto it = before.find(to);
        if (!toIsOld && it != before.end() && it->is_number_integer() && it->get<int64_t>() >= 0)
            record[to] = better(it->get<int64_t>(), value);
        else
            record[to] = value;
    }
    return count;
}

// A stored record of level files; false when there is none, or it cannot be read (left as it is).
bool ReadLevelRecord(Platform::PreferenceStore& store, const char* key, Platform::Json& record) {
    if (!store.HasKey(key)) return false;
    std::string problem;
    return Platform::ParseJsonObject(store.GetString(key), record, problem);
}
}  // namespace

bool RenamedLevels::Parse(std::string_view text, std::string& problem) {
    // `moves` stays empty until the whole table has passed, so one bad entry rejects all of it.
    moves.clear();
    Platform::Json json;
    if (!Platform::ParseJsonObject(text, json, problem)) return false;
    auto table = json.find("renamed");
    if (table == json.end() || !table->is_object()) {
        problem = "no \"renamed\" object";
        return false;
    }
    std::map<std::string, std::string> read;
    for (const auto& [from, to] : table->items()) {
        if (!to.is_string() || !IsLevelName(from) || !IsLevelName(to.get<std::string>())) {
            problem = "\"" + from + "\" is not renamed to a level file";
            return false;
        }
        if (from != to.get<std::string>()) read[from] = to.get<std::string>();
    }
    moves = std::move(read);
    return true;
}

int RenamedLevels::Apply(Platform::PreferenceStore& store, const std::string& levelsFolder) const {
    Platform::Json applied;
    if (!ReadLevelRecord(store, KEY, applied)) applied = Platform::Json::object();
    std::vector<std::pair<std::string, std::string>> pending;
    for (const auto& [from, to] : moves) {
        auto it = applied.find(from);
        // An entry applied earlier with a different target counts as pending again.
        if (it == applied.end() || *it != to) pending.emplace_back(from, to);
    }
    if (pending.empty()) return 0;

    int count = 0;
    // Stars are kept by the file's name alone; the map's rounds (an object inside that record) name
    // the file each round played.
    std::vector<std::pair<std::string, std::string>> byName;
    for (const auto& [from, to] : pending) byName.emplace_back(BaseName(from), BaseName(to));
    if (Platform::Json stars; ReadLevelRecord(store, StarsRecord::KEY, stars)) {
        int moved = MoveValues(stars, byName, true);
        for (auto& [key, inner] : stars.items()) {
            if (!inner.is_object()) continue;
            for (auto& [round, file] : inner.items())
                for (const auto& [from, to] : byName)
                    if (file.is_string() && file == from) {
                        // Stops at the first match, or a round moved from a to b would go on to c
                        // through the entry b -> c.
                        file = to;
                        ++moved;
                        break;
                    }
        }
        if (moved > 0) WriteObject(store, StarsRecord::KEY, stars);
        count += moved;
    }
    std::vector<std::pair<std::string, std::string>> byPath;
    for (const auto& [from, to] : pending) byPath.emplace_back(levelsFolder + from, levelsFolder + to);
    if (Platform::Json bests; ReadLevelRecord(store, BESTS_KEY, bests)) {
        const int moved = MoveValues(bests, byPath, false);
        if (moved > 0) WriteObject(store, BESTS_KEY, bests);
        count += moved;
    }
    // Recorded even when no value moved: a value saved later under the old name may belong to a
    // new puzzle and must stay.
    for (const auto& [from, to] : pending) applied[from] = to;
    WriteObject(store, KEY, applied);
    if (count > 0)
        Platform::Log::Info("Moved " + std::to_string(count) + " records of levels renamed in the level set");
    return count;
}

int RenamedLevels::ApplyShipped(Platform::PreferenceStore& store) {
    if (!Platform::AssetDatabase::Exists(FILE)) return 0;
    const auto text = Platform::AssetDatabase::ReadText(FILE);
    RenamedLevels table;
    std::string problem = "it cannot be read";
    if (!text || !table.Parse(*text, problem)) {
        Platform::Log::Error("The table of renamed levels (" + std::string(FILE) +
                             ") is damaged: " + problem + "; the records stay under the names they have");
        return 0;
    }
    const std::string file = FILE;
    return table.Apply(store, file.substr(0, file.find_last_of('/') + 1));
}

int HintsRecord::Held(Platform::PreferenceStore& store) {
    const Platform::Json record = ReadObject(store, KEY, "record of hints");
    auto it = record.find("held");
    // A missing or non-integer count gives START, 3; a stored 0 stays 0, so hints that were used
    // up do not come back.
    if (it == record.end() || !it->is_number_integer()) return START;
    return std::clamp(it->get<int>(), 0, MAX);
}

void HintsRecord::SetHeld(Platform::PreferenceStore& store, int held) {
    Platform::Json record = ReadObject(store, KEY, "record of hints");
    record["held"] = std::clamp(held, 0, MAX);
    WriteObject(store, KEY, record);
}

StreakRecord StreakRecord::Load(Platform::PreferenceStore& store) {
    const Platform::Json json = ReadObject(store, KEY, "daily streak");
    StreakRecord r;
    bool ok = true;
    r.streak = IntIn(json, "streak", 0, 100000, ok);
    r.best = IntIn(json, "best", 0, 100000, ok);
    r.lastDay = DayIn(json, "last", ok);
    r.forgivenDay = DayIn(json, "forgiven", ok);
    // OnDailyWin keeps best at or above streak, so the reverse cannot come from this game's own
    // writes.
    if (ok && r.best < r.streak) ok = false;
    if (!ok) {
        // Parsed, but not what this game writes: the same as damaged text.
        const std::string text = store.GetString(KEY);
        store.DeleteKey(KEY);
        KeepAside(store, KEY, text, "daily streak");
        return StreakRecord{};
    }
    return r;
}

void StreakRecord::Save(Platform::PreferenceStore& store) const {
    Platform::Json json = Platform::Json::object();
    json["streak"] = streak;
    json["best"] = best;
    if (lastDay != NONE) json["last"] = Levels::FormatDate(Levels::DateOfDay(lastDay));
    if (forgivenDay != NONE) json["forgiven"] = Levels::FormatDate(Levels::DateOfDay(forgivenDay));
    WriteObject(store, KEY, json);
}

bool StreakRecord::OnDailyWin(int64_t day) {
    if (Counted(day)) return false;
    // A first win has gap 0 and falls to the last branch, which starts the streak at 1. Counted
    // has already turned away days up to lastDay, so otherwise the gap is at least 1.
    const int64_t gap = lastDay == NONE ? 0 : day - lastDay;
    // With the last win on day 10, a win on 12 forgives day 11 if the last forgiven day is 4 or
    // earlier (11 - 4 = 7); with 5 it is too soon and the streak restarts at 1. Gaps of 3 or more
    // always restart it.
    if (gap == 1) {
        ++streak;
    } else if (gap == 2 && (forgivenDay == NONE || day - 1 - forgivenDay >= 7)) {
        forgivenDay = day - 1;
        ++streak;
    } else {
        streak = 1;
    }
    lastDay = day;
    best = std::max(best, streak);
    return true;
}

int StreakRecord::StreakOn(int64_t today) const {
    if (lastDay == NONE) return 0;
    const int64_t gap = today - lastDay;
    // Covers a win today, one yesterday that can still be followed, and a clock set back (negative
    // gap).
    if (gap <= 1) return streak;
    // The same test as in OnDailyWin, so a streak shown after one missed day is one a win today
    // would extend. The two must change together.
    if (gap == 2 && (forgivenDay == NONE || today - 1 - forgivenDay >= 7)) return streak;
    return 0;
}

}  // namespace Vantrel::Records
