// The device's preference store: strings by key, kept in one JSON file in a per-user directory.
// Owns the file format and the crash-safe write; it does not know what the strings mean (records
// such as the progress save serialise themselves, see JsonRecord.h).
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace Platform {

// Set and Delete change memory only; Save writes everything at once. Writes go to a temporary file
// that is flushed, synced and renamed over the real one, so a crash at any moment leaves either the
// old or the new contents, never a mix. A file that cannot be read is logged once, kept aside under
// a ".damaged-<time>" name for inspection, and replaced by an empty store so the game still starts.
// Main thread only.
class PreferenceStore {
public:
    static constexpr const char* FILE_NAME = "prefs.json";
    static constexpr const char* TEMP_SUFFIX = ".tmp";

    // A store that lives in memory only (tests, or when no data directory can be found).
    PreferenceStore() = default;
    // Opens (and reads) the store in `directory`; the directory is created on the first Save.
    explicit PreferenceStore(std::filesystem::path directory);

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The per-user data directory for this game; empty (with one error line) when the system has none.
    static std::filesystem::path DefaultDataDirectory();

    // Refuses (one error line) keys or values that are not valid UTF-8: they could not be stored as JSON.
    void SetString(std::string_view key, std::string_view value);
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the whole store now. False (with one error line) when it could not be written; the file
    // on disk then still holds what the last successful Save wrote.
    bool Save();

    bool IsPersistent() const { return !_directory.empty(); }
    const std::filesystem::path& Directory() const { return _directory; }
    std::filesystem::path FilePath() const;

    // The store the game reaches for its saves. Not owned; set by the application at start and reset
    // with nullptr. Without one, Current() is a memory-only store (one warning line on first use).
    static PreferenceStore& Current();
    static void SetCurrent(PreferenceStore* store);

private:
    void Load();
    void KeepDamagedFile(const std::string& reason);

    std::filesystem::path _directory;
    std::map<std::string, std::string, std::less<>> _values;
};

}  // namespace Platform
