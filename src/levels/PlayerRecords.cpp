#include "levels/PlayerRecords.h"

#include <algorithm>
#include <ctime>

#include "levels/LevelDaily.h"
#include "platform/log/Log.h"
#include "platform/scene/Json.h"
#include "platform/storage/PreferenceStore.h"

namespace Vantrel::Records {

namespace {
void KeepAside(Platform::PreferenceStore& store, const std::string& key, const std::string& text,
               std::string_view what) {
    const std::string prefix = key + ".damaged-";
    // Said and kept once: a copy of the same text already there means the player has been told.
    for (const std::string& existing : store.Keys())
        if (existing.starts_with(prefix) && store.GetString(existing) == text) return;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &parts);
    std::string copyKey = prefix + stamp;
    for (int n = 2; store.HasKey(copyKey); ++n) copyKey = prefix + stamp + "-" + std::to_string(n);
    store.SetString(copyKey, text);
    store.Save();
    Platform::Log::Error("The " + std::string(what) +
                         " could not be read and starts afresh; its text is kept " +
                         "under the preference key \"" + copyKey + "\"");
}

int IntIn(const Platform::Json& object, const char* name, int lo, int hi, bool& ok) {
    auto it = object.find(name);
    if (it == object.end()) return lo;
    if (!it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi) {
        ok = false;
        return lo;
    }
    return it->get<int>();
}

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

int HintsRecord::Held(Platform::PreferenceStore& store) {
    const Platform::Json record = ReadObject(store, KEY, "record of hints");
    auto it = record.find("held");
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
    const int64_t gap = lastDay == NONE ? 0 : day - lastDay;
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
    if (gap <= 1) return streak;
    if (gap == 2 && (forgivenDay == NONE || today - 1 - forgivenDay >= 7)) return streak;
    return 0;
}

}  // namespace Vantrel::Records
