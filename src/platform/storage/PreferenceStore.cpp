#include "platform/storage/PreferenceStore.h"

#include <SDL.h>
#include <fcntl.h>

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>
#include <unordered_set>

#include "platform/files/WholeFile.h"
#include "platform/locale/Utf8.h"
#include "platform/log/Log.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserStorage.h"
#endif

namespace Platform {

namespace {

// Not owned: whoever sets it must reset it before that store is destroyed, or Current would return
// a dangling reference.
PreferenceStore* g_current = nullptr;

std::string ErrnoText(int error) { return std::strerror(error); }

// Makes a finished rename survive power loss: the directory entry itself must reach the disk.
void SyncDirectory(const std::filesystem::path& directory) {
#ifndef _WIN32
    // Best effort: the rename has already happened by now, so a directory that cannot be opened
    // does not turn the save into a failure.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)directory;
#endif
}

// Writes `text` to `path` and forces it to the disk; false with errno-based text in `error`.
bool WriteFileDurably(const std::filesystem::path& path, const std::string& text, std::string& error) {
    // Opening with "wb" empties an existing file at once, which is why Save passes a temporary
    // path here and not the real one.
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file) {
        error = ErrnoText(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The order matters: fflush hands the C library's buffer to the system, and the sync below
    // then forces the system's copy to the disk. Syncing first would miss whatever was still
    // buffered.
    ok = ok && std::fflush(file) == 0;
#ifdef _WIN32
    ok = ok && _commit(_fileno(file)) == 0;
#else
    ok = ok && ::fsync(fileno(file)) == 0;
#endif
    // Taken before fclose, which may change errno.
    if (!ok) error = ErrnoText(errno);
    // The file is closed whether or not the write worked. An error from closing counts only when
    // nothing failed earlier, so the first cause is the one reported.
    if (std::fclose(file) != 0 && ok) {
        error = ErrnoText(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path directory) : _directory(std::move(directory)) {
    // Without a directory there is nothing to claim or read, and IsPersistent stays false.
    if (_directory.empty()) return;
#ifdef __EMSCRIPTEN__
    // In the browser the store lives in the page's persistent storage under its file path: files there
    // are memory only, and its own storage is written synchronously, so a reload right after a save
    // keeps it. Without that storage (a private window, storage switched off) progress lives in memory.
    _inBrowser = Web::BrowserStorage::Available();
    if (!_inBrowser) {
        _memoryOnly = true;
        SetNotice("This browser does not let the game store anything: progress will not be kept.");
        return;
    }
#endif
    // A failed claim does not stop the load: the player still starts from the owner's progress.
    // The flag has to be set before Load, which uses it to leave the owner's files alone.
    if (!_inBrowser && !ClaimDirectory()) _memoryOnly = true;
    Load();
}

PreferenceStore::~PreferenceStore() {
#ifndef _WIN32
    if (_lockFd >= 0) ::close(_lockFd);  // closing releases the lock
#endif
}

std::filesystem::path PreferenceStore::DefaultDataDirectory() {
    char* path = SDL_GetPrefPath("Pellomar", "Vantrel");
    if (!path) {
        Log::Error(std::string("No per-user data directory (") + SDL_GetError() +
                   "); preferences are kept in memory only");
        return {};
    }
    std::filesystem::path result(path);
    SDL_free(path);
    return result;
}

std::filesystem::path PreferenceStore::FilePath() const {
    return _directory.empty() ? std::filesystem::path() : _directory / FILE_NAME;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    // Both strings are checked before the map is touched, so a refused call leaves the key's
    // earlier value in place.
    if (!IsValidUtf8(key) || !IsValidUtf8(value)) {
        Log::Error("Preference not stored: key or value is not valid UTF-8");
        return;
    }
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // std::string first.
    auto it = _values.find(key);
    if (it != _values.end()) {
        it->second.assign(value);
    } else {
        _values.emplace(std::string(key), std::string(value));
    }
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = _values.find(key);
    return it != _values.end() ? it->second : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it != _values.end()) _values.erase(it);
}

void PreferenceStore::DeleteAll() { _values.clear(); }

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    // The map is ordered, so the keys come out sorted.
    for (const auto& [key, value] : _values) keys.push_back(key);
    return keys;
}

std::string PreferenceStore::KeepDamagedCopy(std::string_view key) {
    const auto it = _values.find(key);
    if (it == _values.end()) return {};
    const std::string prefix = std::string(key) + ".damaged-";
    for (const auto& [other, value] : _values)
        if (other.starts_with(prefix) && value == it->second) return {};
    const std::string stem = prefix + TimeStamp();
    std::string copyKey = stem;
    for (int n = 2; _values.count(copyKey) != 0; ++n) copyKey = stem + "-" + std::to_string(n);
    _values.emplace(copyKey, it->second);
    Save();
    return copyKey;
}

void PreferenceStore::SetNotice(const std::string& notice) {
    _notice = notice;
    ++_noticeCount;
    Log::Error(notice);
}

// An advisory lock on a file of its own, held while the store lives: a second game on the same data
// directory would otherwise write over the first one's saves. The kernel drops it when the process
// dies, so a crash never leaves the directory claimed. A lock that cannot be taken at all (the name
// is a directory, the folder is read-only) leaves the store reading but not writing: without the
// lock nothing stops another copy of the game writing over this one.
bool PreferenceStore::ClaimDirectory() {
    std::error_code ec;
    std::filesystem::create_directories(_directory, ec);
#ifndef _WIN32
    const std::filesystem::path lock = _directory / LOCK_NAME;
    _lockFd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    std::string problem;
    struct stat st {};
    if (_lockFd < 0)
        problem = ErrnoText(errno);
    else if (::fstat(_lockFd, &st) != 0 || !S_ISREG(st.st_mode))
        problem = "it is not a regular file";
    if (!problem.empty()) {
        if (_lockFd >= 0) ::close(_lockFd);
        _lockFd = -1;
        SetNotice("The data folder " + _directory.string() + " cannot be claimed (" +
                  lock.filename().string() + ": " + problem +
                  "): this game plays from its progress, but what it earns will not be kept.");
        return false;
    }
    if (::flock(_lockFd, LOCK_EX | LOCK_NB) == 0) return true;
    const int error = errno;
    ::close(_lockFd);
    _lockFd = -1;
    if (error != EWOULDBLOCK) return true;
    SetNotice("Another Vantrel is running with the data folder " + _directory.string() +
              ": this one plays from its progress, but what it earns will not be kept.");
    return false;
#else
    return true;
#endif
}

std::filesystem::path PreferenceStore::NextTempPath() const {
    std::filesystem::path temp = FilePath();
#ifdef _WIN32
    const long pid = 0;
#else
    const long pid = static_cast<long>(::getpid());
#endif
    // With process id 4321, the first write goes to prefs.json.tmp-4321-1 and the next to
    // prefs.json.tmp-4321-2. The name lies beside the real file, so the rename stays within one
    // file system, and it starts with the prefix Load looks for when it clears leftovers.
    temp += std::string(TEMP_SUFFIX) + "-" + std::to_string(pid) + "-" + std::to_string(++_writes);
    return temp;
}

bool PreferenceStore::ReadStoredText(std::string& text) {
    namespace fs = std::filesystem;
    const fs::path file = FilePath();
#ifdef __EMSCRIPTEN__
    if (_inBrowser) {
        auto stored = Web::BrowserStorage::Read(file.string());
        if (!stored) return false;
        if (stored->size() > MAX_FILE_BYTES) {
            SetAside("it holds " + std::to_string(stored->size()) + " bytes, more than the limit of " +
                     std::to_string(MAX_FILE_BYTES));
            return false;
        }
        text = std::move(*stored);
        return true;
    }
#endif
#ifndef _WIN32
    // Opened without waiting (a FIFO would otherwise hold the start until someone writes into it) and
    // judged by what was opened, not by the name: a link to a device has no size and never ends.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        LeaveUnread("it cannot be read (" + ErrnoText(errno) + ")");
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        LeaveUnread("it is not a regular file");
        return false;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > MAX_FILE_BYTES) {
        ::close(fd);
        SetAside("it holds " + std::to_string(st.st_size) + " bytes, more than the limit of " +
                 std::to_string(MAX_FILE_BYTES));
        return false;
    }
    // Room for what was measured and a byte more, grown while the file turns out longer, up to one byte
    // past the limit, which tells a file that grew since it was measured. (Room for the limit at once
    // would clear a mebibyte at every start for a file of a few hundred bytes.)
    const std::size_t limit = MAX_FILE_BYTES + 1;
    text.resize(std::min<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, limit));
    std::size_t done = 0;
    int error = 0;
    while (done < limit) {
        if (done == text.size()) text.resize(std::min(limit, text.size() * 2));
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    if (error != 0) {
        LeaveUnread("it cannot be read (" + ErrnoText(error) + ")");
        return false;
    }
    if (done > MAX_FILE_BYTES) {
        SetAside("it holds more than the limit of " + std::to_string(MAX_FILE_BYTES) + " bytes");
        return false;
    }
    return true;
#else
    std::error_code ec;
    if (!fs::exists(file, ec)) return false;
    const auto size = fs::file_size(file, ec);
    if (!ec && size > MAX_FILE_BYTES) {
        SetAside("it holds " + std::to_string(size) + " bytes, more than the limit of " +
                 std::to_string(MAX_FILE_BYTES));
        return false;
    }
    std::optional<std::string> bytes = ReadWholeFile(file);
    if (!bytes) {
        LeaveUnread("it cannot be opened");
        return false;
    }
    text = std::move(*bytes);
    return true;
#endif
}

void PreferenceStore::Load() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A temporary file means a crash between writing and renaming: the real file still holds the last
    // complete write. Only the owner of the directory writes, so only the owner clears them away.
    if (!_inBrowser && !_memoryOnly) {
        const std::string prefix = std::string(FILE_NAME) + TEMP_SUFFIX;
        // Collected first and removed afterwards, because deleting entries while iterating leaves
        // it unspecified what the iterator still visits.
        std::vector<fs::path> leftovers;
        for (fs::directory_iterator it(_directory, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().starts_with(prefix)) leftovers.push_back(it->path());
        for (const auto& path : leftovers) fs::remove(path, ec);
        if (!leftovers.empty()) Log::Info("Discarded an unfinished preference write");
    }

    std::string text;
    if (!ReadStoredText(text)) return;
    ParseStoredText(text);
}

namespace {

// Reads the stored object straight into the map, in one pass over the text (a tree of the whole file
// first would cost a search per key while it is built). A value that is not a string, and a key given
// more than once, are noted; the parser itself keeps no stack of its own, so nesting costs no depth.
class StoredObjectReader {
public:
    using Json = nlohmann::json;
    std::map<std::string, std::string, std::less<>> Values;
    std::vector<std::string> NotStrings;
    std::vector<std::string> Repeated;
    bool IsObject = false;

    bool null() { return Scalar(); }
    bool boolean(bool) { return Scalar(); }
    bool number_integer(Json::number_integer_t) { return Scalar(); }
    bool number_unsigned(Json::number_unsigned_t) { return Scalar(); }
    bool number_float(Json::number_float_t, const std::string&) { return Scalar(); }
    bool binary(Json::binary_t&) { return Scalar(); }
    bool string(std::string& value) {
        if (_depth == 1) {
            if (!_seen.insert(_key).second) {
                Repeat();
            } else {
                Values.emplace(_key, std::move(value));
            }
            return true;
        }
        return Scalar();
    }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& name) {
        if (_depth == 1) _key = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // Keys given twice read as absent whatever their values were: neither can be trusted over the other.
    void Settle() {
        for (const std::string& key : Repeated) Values.erase(key);
        for (const std::string& key : Repeated)
            NotStrings.erase(std::remove(NotStrings.begin(), NotStrings.end(), key), NotStrings.end());
    }

private:
    bool Scalar() {
        if (_depth == 1) NotString();
        return true;
    }
    bool Open(bool object) {
        if (_depth == 0) IsObject = object;
        if (_depth == 1) NotString();
        ++_depth;
        return true;
    }
    bool Close() {
        --_depth;
        return true;
    }
    void NotString() {
        if (!_seen.insert(_key).second) {
            Repeat();
        } else {
            NotStrings.push_back(_key);
        }
    }
    void Repeat() {
        if (_repeatedSet.insert(_key).second) Repeated.push_back(_key);
    }

    int _depth = 0;
    std::string _key;
    std::unordered_set<std::string> _seen;
    std::unordered_set<std::string> _repeatedSet;
};

std::string QuotedList(const std::vector<std::string>& keys) {
    std::string list;
    for (const std::string& key : keys) {
        if (!list.empty()) list += ", ";
        list += "\"" + key + "\"";
    }
    return list;
}

}  // namespace

void PreferenceStore::ParseStoredText(const std::string& text) {
    StoredObjectReader reader;
    if (!nlohmann::json::sax_parse(text, &reader)) {
        SetAside(text.empty() ? "it is empty" : "it is not valid JSON");
        return;
    }
    if (!reader.IsObject) {
        SetAside("it is not a JSON object");
        return;
    }
    reader.Settle();
    _values = std::move(reader.Values);
    std::string reasons;
    if (!reader.NotStrings.empty())
        reasons = "the values of " + QuotedList(reader.NotStrings) + " are not strings";
    if (!reader.Repeated.empty()) {
        if (!reasons.empty()) reasons += "; ";
        reasons += QuotedList(reader.Repeated) + (reader.Repeated.size() == 1 ? " is" : " are") +
                   " given more than once";
    }
    if (!reasons.empty()) KeepCopyOfPartlyReadable(reasons);
}

bool PreferenceStore::KeepAside(bool copyOnly, std::string& where) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = FilePath();
    const std::string stem = file.string() + ".damaged-" + TimeStamp();
#ifdef __EMSCRIPTEN__
    if (_inBrowser) {
        std::string aside = stem;
        for (int n = 2; Web::BrowserStorage::Read(aside); ++n) aside = stem + "-" + std::to_string(n);
        std::string error;
        const auto original = Web::BrowserStorage::Read(file.string());
        if (!original || !Web::BrowserStorage::Write(aside, *original, error)) {
            where = "no copy could be kept (" + (original ? error : std::string("it cannot be read")) + ")";
            return false;
        }
        // The copy is in place: only now may the original go.
        if (!copyOnly) Web::BrowserStorage::Remove(file.string());
        where = (copyOnly ? "a copy is kept as " : "kept as ") + aside;
        return true;
    }
#endif
    fs::path aside = stem;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = stem + "-" + std::to_string(n);
    if (copyOnly) {
#ifdef __EMSCRIPTEN__
        // The browser's std::filesystem::copy_file is built on the C++ file streams, which would bring
        // the whole locale machinery into the page for this one rare copy.
        const auto bytes = ReadWholeFile(file);
        if (!bytes || !WriteWholeFile(aside, *bytes)) ec = std::make_error_code(std::errc::io_error);
#else
        fs::copy_file(file, aside, ec);
#endif
    } else
        fs::rename(file, aside, ec);
    if (ec) {
        where = std::string(copyOnly ? "no copy could be kept (" : "it could not be moved aside (") +
                ec.message() + ")";
        if (copyOnly) fs::remove(aside, ec);
        return false;
    }
    where = (copyOnly ? "a copy is kept as " : "kept as ") + aside.filename().string();
    return true;
}

void PreferenceStore::SetAside(const std::string& reason) {
    _values.clear();
    const std::string what =
        _inBrowser ? "Preferences in browser storage" : "Preference file " + FilePath().string();
    if (_memoryOnly) {
        // Not this process's to move: it only reads what the owner keeps.
        Log::Error(what + " are damaged: " + reason + "; starting with empty preferences");
        return;
    }
    std::string where;
    // After a successful move the store stays persistent, and the next Save creates a new file.
    if (KeepAside(false, where)) {
        Log::Error(what + " is damaged: " + reason + "; " + where + "; starting with empty preferences");
        return;
    }
    // The damaged file is the only copy of whatever it still holds: leave it, and write nothing over it.
    _memoryOnly = true;
    Log::Error(what + " is damaged: " + reason + "; " + where + ", so it is left untouched");
    SetNotice("The stored progress is damaged and could not be set aside: progress will not be kept.");
}

void PreferenceStore::LeaveUnread(const std::string& reason) {
    _values.clear();
    _memoryOnly = true;
    const std::string what =
        _inBrowser ? "Preferences in browser storage" : "Preference file " + FilePath().string();
    SetNotice(what + " is left as it is: " + reason +
              ". The game plays without it, and progress will not be kept.");
}

void PreferenceStore::KeepCopyOfPartlyReadable(const std::string& reason) {
    const std::string what =
        _inBrowser ? "Preferences in browser storage" : "Preference file " + FilePath().string();
    if (_memoryOnly) {
        Log::Error(what + " is partly damaged: " + reason + "; read the others");
        return;
    }
    std::string where;
    if (KeepAside(true, where)) {
        Log::Error(what + " is partly damaged: " + reason + "; " + where + "; read the others");
        return;
    }
    // The next Save would write the file without the unreadable keys, and with no copy kept they
    // would be lost; keeping to memory prevents that.
    _memoryOnly = true;
    Log::Error(what + " is partly damaged: " + reason + "; " + where + ", so it is left untouched");
    SetNotice("The stored progress is damaged and could not be set aside: progress will not be kept.");
}

bool PreferenceStore::Save() {
    if (!IsPersistent()) return true;
    namespace fs = std::filesystem;

    // Written key by key (in the map's order, as a tree of them would be): one pass, however many keys.
    // Every string was checked on the way in; replacing keeps dump() from ever throwing regardless.
    auto quoted = [](const std::string& value) {
        return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    std::string text = "{";
    for (const auto& [key, value] : _values) {
        if (text.size() > 1) text += ',';
        text += quoted(key);
        text += ':';
        text += quoted(value);
    }
    text += '}';

    const fs::path file = FilePath();
    // The same failure again (storage still full, say) is not logged again until a write succeeds.
    auto failed = [this](const std::string& line) {
        if (line == _lastWriteFailure) return false;
        _lastWriteFailure = line;
        Log::Error(line);
        if (!_writeFailureNoticed) {
            _writeFailureNoticed = true;
            _notice = "Progress could not be saved: " + line.substr(line.rfind(": ") + 2) + ".";
            ++_noticeCount;
        }
        return false;
    };
#ifdef __EMSCRIPTEN__
    if (_inBrowser) {
        std::string error;
        if (Web::BrowserStorage::Write(file.string(), text, error)) {
            _lastWriteFailure.clear();
            return true;
        }
        return failed("Could not write preferences to browser storage: " + error);
    }
#endif
    const fs::path temp = NextTempPath();
    std::error_code ec;
    fs::create_directories(_directory, ec);

    std::string error;
    if (!WriteFileDurably(temp, text, error)) {
        fs::remove(temp, ec);
        return failed("Could not write preferences to " + file.string() + ": " + error);
    }
    fs::rename(temp, file, ec);
    if (ec) {
        const std::string message = ec.message();
        fs::remove(temp, ec);
        return failed("Could not write preferences to " + file.string() + ": " + message);
    }
    SyncDirectory(_directory);
    _lastWriteFailure.clear();
    return true;
}

std::string PreferenceStore::TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    char text[32];
    // Formatted by hand: the browser's C library does strftime in its JavaScript glue, all of it for
    // this one fixed format.
    std::snprintf(text, sizeof(text), "%04d%02d%02d-%02d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

PreferenceStore& PreferenceStore::Current() {
    if (g_current) return *g_current;
    // Lives until the program ends, so values set here survive between calls, but they do not move
    // to a store that is set later.
    static PreferenceStore memoryOnly;
    static bool warned = false;
    if (!warned) {
        warned = true;
        Log::Warning("No preference store was opened; preferences are kept in memory only");
    }
    return memoryOnly;
}

void PreferenceStore::SetCurrent(PreferenceStore* store) { g_current = store; }

}  // namespace Platform
