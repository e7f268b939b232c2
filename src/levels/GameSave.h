// The player's progress record, stored as compact JSON under the preference key "save".
// Owns the record's fields and when they are written; the store itself (file, durability) belongs to
// Platform::PreferenceStore, and the choice of level from the index belongs to the level catalogue.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Pellomar::Saves {

// Reads and writes the serialised fields of the most-derived record under one preference key.
// A record class lists its fields in Fields() (base fields first) and overrides the two text hooks
// with Platform::ToJson / FromJson on its own type, so the whole record is written as one object.
class BaseGameSave {
public:
    virtual ~BaseGameSave() = default;

    // Overwrites the fields present in the stored text; missing members keep their values. Stored
    // text that cannot be read is reported with one error line, changes nothing it cannot read, and
    // is kept as it was under DAMAGED_KEY_PREFIX + a time (written at once), so the next save
    // never overwrites the only copy of it.
    void Load();
    virtual void Reset();
    // Deletes the stored record and writes the store at once.
    static void ClearSave();

    template <class V>
    void Fields(V&) {}

protected:
    // Stores the record and writes the store at once, so progress survives the app closing right after.
    void Save();

    virtual std::string ToRecordText() const;
    virtual bool FromRecordText(std::string_view text);

public:
    static constexpr const char* DAMAGED_KEY_PREFIX = "save.damaged-";

private:
    static constexpr const char* KEY = "save";
};

class LevelsGameSave : public BaseGameSave {
public:
    // The largest index a record holds: the number shown (index + 1) and every sum the game makes
    // with it stay far inside 32 bits. A stored index beyond it is damage; an increase stops there.
    static constexpr std::int32_t MAX_LEVEL = 999'999'999;

    int Level() const { return _level; }
    bool AllLevelsCleared() const { return _allLevelsCleared; }

    void IncreaseLevel();
    // Clamped to 0..MAX_LEVEL.
    void SetCurrentLevel(std::int32_t levelNum);
    void OnAllLevelsCleared();
    // The index within a cycle of `currentLevelsCount` levels (sign of the index, like C++ %).
    std::int32_t GetRelativeLevel(std::int32_t currentLevelsCount) const;
    // Back to index 0, flag clear, and the stored record deleted (not rewritten).
    void Reset() override;

    template <class V>
    void Fields(V& v) {
        BaseGameSave::Fields(v);
        v("_level", _level);
        v("_allLevelsCleared", _allLevelsCleared);
    }

protected:
    std::string ToRecordText() const override;
    bool FromRecordText(std::string_view text) override;

private:
    std::int32_t _level = 0;
    bool _allLevelsCleared = false;
};

}  // namespace Pellomar::Saves

namespace Vantrel {

class GameSave : public Pellomar::Saves::LevelsGameSave {};

}  // namespace Vantrel
