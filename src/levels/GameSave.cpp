#include "levels/GameSave.h"

#include <algorithm>
#include <limits>

#include "platform/log/Log.h"
#include "platform/storage/JsonRecord.h"
#include "platform/storage/PreferenceStore.h"

namespace Pellomar::Saves {

namespace {
constexpr std::string_view RECORD_NAME = "progress save";
}

void BaseGameSave::Load() {
    Platform::PreferenceStore& store = Platform::PreferenceStore::Current();
    if (!store.HasKey(KEY)) return;
    const std::string text = store.GetString(KEY);
    if (FromRecordText(text)) return;
    // The reader has said what is wrong; the text itself stays, once, beside the record.
    const std::string copyKey = store.KeepDamagedCopy(KEY);
    if (!copyKey.empty())
        Platform::Log::Info("The unreadable progress save is kept under the preference key \"" + copyKey +
                            "\"");
}

void BaseGameSave::Reset() { ClearSave(); }

void BaseGameSave::ClearSave() {
    Platform::PreferenceStore& store = Platform::PreferenceStore::Current();
    store.DeleteKey(KEY);
    store.Save();
}

void BaseGameSave::Save() {
    Platform::PreferenceStore& store = Platform::PreferenceStore::Current();
    store.SetString(KEY, ToRecordText());
    store.Save();
}

std::string BaseGameSave::ToRecordText() const { return Platform::ToJson(*this); }

bool BaseGameSave::FromRecordText(std::string_view text) {
    return Platform::FromJson(text, *this, RECORD_NAME);
}

void LevelsGameSave::IncreaseLevel() {
    // Stop at the bound rather than run towards an overflow.
    if (_level < MAX_LEVEL) ++_level;
    Save();
}

void LevelsGameSave::SetCurrentLevel(std::int32_t levelNum) {
    _level = std::clamp(levelNum, 0, MAX_LEVEL);
    Save();
}

void LevelsGameSave::OnAllLevelsCleared() {
    _allLevelsCleared = true;
    Save();
}

std::int32_t LevelsGameSave::GetRelativeLevel(std::int32_t currentLevelsCount) const {
    if (currentLevelsCount <= 0) {
        Platform::Log::Error("GetRelativeLevel needs a positive level count, got " +
                             std::to_string(currentLevelsCount));
        return 0;
    }
    // With 5 levels, index 4 gives 4, index 5 wraps to 0 and index 12 gives 2.
    return _level % currentLevelsCount;
}

void LevelsGameSave::Reset() {
    _allLevelsCleared = false;
    _level = 0;
    // Saving here would leave a record with index 0; deleting leaves no key, so the next Load
    // returns early.
    ClearSave();
}

std::string LevelsGameSave::ToRecordText() const { return Platform::ToJson(*this); }

bool LevelsGameSave::FromRecordText(std::string_view text) {
    // Parsing writes straight into the fields, so the old index has to be taken first if it is to
    // be put back.
    const std::int32_t previousLevel = _level;
    bool ok = Platform::FromJson(text, *this, RECORD_NAME);
    // A negative index points before the first level, and one past the bound is no index the game
    // ever wrote: either can only come from damaged storage.
    if (_level < 0 || _level > MAX_LEVEL) {
        Platform::Log::Error("Could not read progress save: \"_level\" is " +
                             std::string(_level < 0 ? "negative" : "out of range") + " (" +
                             std::to_string(_level) + "); kept " + std::to_string(previousLevel));
        _level = previousLevel;
        // A false result makes Load keep a copy of the text even when the JSON itself parsed. Only
        // the index is restored; the cleared flag keeps what was read.
        ok = false;
    }
    return ok;
}

}  // namespace Pellomar::Saves
