// The player's records beside the progress save, each under a preference key of its own: the best
// stars per level file ("stars"), the hints held ("hints") and the daily streak ("streak"). Each is a
// JSON object written the way the store writes everything (a temporary file, then a rename). A damaged
// record starts afresh for that record alone; its text is kept once under "<key>.damaged-<time>" and
// the log says so once. The "save" record is not touched here.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/scene/JsonFwd.h"

namespace Platform {
class PreferenceStore;
}

namespace Vantrel::Records {

// The object under `key`; an empty object when there is none or it is damaged (kept aside once).
Platform::Json ReadObject(Platform::PreferenceStore& store, const char* key, std::string_view what);
void WriteObject(Platform::PreferenceStore& store, const char* key, const Platform::Json& object);

// Best stars per level file, keyed by the file's name ("010-gilded-orchard.level").
struct StarsRecord {
    static constexpr const char* KEY = "stars";
    static int Best(Platform::PreferenceStore& store, const std::string& levelFile);  // 0 when none
    // Keeps the better of the stored and `stars`; returns the best before this call.
    static int Record(Platform::PreferenceStore& store, const std::string& levelFile, int stars);
};

// Level files that kept their puzzle under a new name when the level set was rebuilt (old -> new, as
// the catalogue lists them: "ordered/004-pale-wharf.level"), shipped as levels/renamed.json. A
// player's stars, best swipes and map rounds for the old name follow the puzzle to the new one.
struct RenamedLevels {
    static constexpr const char* FILE = "levels/renamed.json";
    // The entries already applied to this store: a name the level set later gives a new puzzle is
    // then never mistaken for the old one.
    static constexpr const char* KEY = "renamed";
    static constexpr const char* BESTS_KEY = "bests";

    std::map<std::string, std::string> moves;

    // False, with the reason, when `text` is not such a table (then `moves` is empty).
    bool Parse(std::string_view text, std::string& problem);
    // Moves the records of each entry not applied before: the old key goes, the new key keeps the
    // better of the two (more stars, fewer swipes). Records of levels the table does not name stay
    // untouched, and so does a record that cannot be read (its own reader reports it). Bests are
    // keyed by the level's asset path, `levelsFolder` + name. Returns how many values moved.
    int Apply(Platform::PreferenceStore& store, const std::string& levelsFolder = "levels/") const;
    // Reads the shipped table and applies it; a damaged table is one error line and changes nothing.
    static int ApplyShipped(Platform::PreferenceStore& store);
};

struct HintsRecord {
    static constexpr const char* KEY = "hints";
    static constexpr int START = 3;
    static constexpr int MAX = 9;
    static int Held(Platform::PreferenceStore& store);
    static void SetHeld(Platform::PreferenceStore& store, int held);
};

// Days in a row with a daily win. One missed day in any seven is forgiven: a win two days after the
// last one still extends the streak when no day was forgiven in the week before. A win on a day at or
// before the last counted one (a replay, or a clock set back) changes nothing, so a clock set back
// never breaks a streak and no day counts twice.
struct StreakRecord {
    static constexpr const char* KEY = "streak";
    static constexpr int64_t NONE = INT64_MIN / 2;

    int streak = 0;
    int best = 0;
    int64_t lastDay = NONE;      // day number (days since 1970-01-01) of the last counted win
    int64_t forgivenDay = NONE;  // the last missed day that was forgiven

    static StreakRecord Load(Platform::PreferenceStore& store);
    void Save(Platform::PreferenceStore& store) const;
    // Counts a daily win on `day`; true when the streak changed.
    bool OnDailyWin(int64_t day);
    // The streak as it stands on `today`: 0 once it can no longer be extended.
    int StreakOn(int64_t today) const;
    bool Counted(int64_t day) const { return lastDay != NONE && day <= lastDay; }
};

}  // namespace Vantrel::Records
