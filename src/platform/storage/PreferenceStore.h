// The device's preference store: strings by key, kept in one JSON file in a per-user directory.
// Owns the file format, the crash-safe write and the claim on the data directory; it does not know
// what the strings mean (records such as the progress save serialise themselves, see JsonRecord.h).
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Set and Delete change memory only; Save writes everything at once. Writes go to a temporary file
// of this write's own name that is flushed, synced and renamed over the real one, so a crash at any
// moment leaves either the old or the new contents, never a mix.
//
// Nothing stored is ever removed unless a copy of it was kept first:
//   - a file that cannot be read at all (or is larger than MAX_FILE_BYTES) is logged once and moved
//     aside under a ".damaged-<time>" name, and the store starts empty;
//   - a file with some values that are not strings is copied aside the same way, and only those keys
//     read as absent; the others are kept;
//   - a file with a key given twice is read the same way, that key read as absent;
//   - when no copy can be kept, the file is left as it is and the store keeps to memory.
// A file that is there but cannot be read (no permission, not a regular file: a FIFO, a link to a
// device) is not damaged: it is left where it is, said once, and the store keeps to memory. Nothing
// read ever waits for a writer or reads past MAX_FILE_BYTES.
//
// One process at a time owns a data directory (a lock file held while the store lives). A second
// process reads the store but writes nothing: its progress is not kept, and it says so once. So does
// a process that cannot take the lock at all (LOCK_NAME is a directory, the folder is read-only).
// Main thread only.
class PreferenceStore {
public:
    static constexpr const char* FILE_NAME = "prefs.json";
    static constexpr const char* TEMP_SUFFIX = ".tmp";
    static constexpr const char* LOCK_NAME = "prefs.lock";
    // Far above what the game stores (a few hundred bytes); beyond this the file is not trusted.
    static constexpr std::uintmax_t MAX_FILE_BYTES = 1u << 20;

    // A store that lives in memory only (tests, or when no data directory can be found).
    PreferenceStore() = default;
    // Opens (and reads) the store in `directory`, creating the directory when it is missing.
    explicit PreferenceStore(std::filesystem::path directory);
    ~PreferenceStore();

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
    std::vector<std::string> Keys() const;

    // Keeps the value of `key` beside it under "<key>.damaged-<time>" and writes the store at once, so
    // a record its reader could not read is not lost when it is written afresh. Nothing is added when
    // an identical copy is kept already (a damaged record read at every start is kept once). Returns
    // the copy's key, empty when none was added.
    std::string KeepDamagedCopy(std::string_view key);

    // Writes the whole store now. False (with one error line, not repeated for the same failure until
    // a write succeeds) when it could not be written; the file on disk then still holds what the last
    // successful Save wrote.
    bool Save();

    // Writes reach persistent storage (a data directory that this process owns).
    bool IsPersistent() const { return !_directory.empty() && !_memoryOnly; }
    const std::filesystem::path& Directory() const { return _directory; }
    std::filesystem::path FilePath() const;

    // The one line for the player when progress will not be kept (or could not be written), empty
    // while all is well. It is logged once when it first appears; the application shows it on screen.
    // The count grows with every new notice, so a frame loop can see a change cheaply.
    const std::string& Notice() const { return _notice; }
    int NoticeCount() const { return _noticeCount; }

    // The store the game reaches for its saves. Not owned; set by the application at start and reset
    // with nullptr. Without one, Current() is a memory-only store (one warning line on first use).
    static PreferenceStore& Current();
    static void SetCurrent(PreferenceStore* store);

    // The local time as the store names the copies it keeps aside ("20270103-014500"), for records
    // that keep their own damaged texts aside beside them.
    static std::string TimeStamp();

private:
    void Load();
    bool ClaimDirectory();
    bool ReadStoredText(std::string& text);
    void ParseStoredText(const std::string& text);
    // Moves (or, with `copyOnly`, copies) the stored text aside; false when no copy could be kept.
    bool KeepAside(bool copyOnly, std::string& where);
    void SetAside(const std::string& reason);
    // The file is there but cannot be read: it stays as it is and this store keeps to memory.
    void LeaveUnread(const std::string& reason);
    void KeepCopyOfPartlyReadable(const std::string& reason);
    std::filesystem::path NextTempPath() const;
    void SetNotice(const std::string& notice);

    std::filesystem::path _directory;
    std::map<std::string, std::string, std::less<>> _values;
    bool _memoryOnly = false;
    bool _inBrowser = false;
    int _lockFd = -1;
    mutable unsigned _writes = 0;
    std::string _notice;
    int _noticeCount = 0;
    bool _writeFailureNoticed = false;
    std::string _lastWriteFailure;
};

}  // namespace Platform
