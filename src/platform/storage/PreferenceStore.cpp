#include "platform/storage/PreferenceStore.h"

#include <SDL.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/log/Log.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif
#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserStorage.h"
#endif

namespace Platform {

namespace {

PreferenceStore* g_current = nullptr;

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (n - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t MIN_CODE[] = {0, 0x80, 0x800, 0x10000};
        if (code < MIN_CODE[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

#ifdef __EMSCRIPTEN__
// In the browser the store lives in the page's persistent storage under its file path: files there
// are memory only, and its own storage is written synchronously, so a reload right after a save keeps it.
bool InBrowserStorage() { return Web::BrowserStorage::Available(); }
#endif

std::string ErrnoText(int error) { return std::strerror(error); }

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Makes a finished rename survive power loss: the directory entry itself must reach the disk.
void SyncDirectory(const std::filesystem::path& directory) {
#ifndef _WIN32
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
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file) {
        error = ErrnoText(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = ok && std::fflush(file) == 0;
#ifdef _WIN32
    ok = ok && _commit(_fileno(file)) == 0;
#else
    ok = ok && ::fsync(fileno(file)) == 0;
#endif
    if (!ok) error = ErrnoText(errno);
    if (std::fclose(file) != 0 && ok) {
        error = ErrnoText(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path directory) : _directory(std::move(directory)) {
    if (IsPersistent()) Load();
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
    return IsPersistent() ? _directory / FILE_NAME : std::filesystem::path();
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (!IsValidUtf8(key) || !IsValidUtf8(value)) {
        Log::Error("Preference not stored: key or value is not valid UTF-8");
        return;
    }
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

void PreferenceStore::Load() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = FilePath();
    fs::path temp = file;
    temp += TEMP_SUFFIX;

    // A temporary file means a crash between writing and renaming: the real file still holds the
    // last complete write, and the half-finished one must not be mistaken for it.
    if (fs::exists(temp, ec)) {
        fs::remove(temp, ec);
        Log::Info("Discarded an unfinished preference write");
    }

    std::string text;
#ifdef __EMSCRIPTEN__
    if (InBrowserStorage()) {
        auto stored = Web::BrowserStorage::Read(file.string());
        if (!stored) return;
        text = std::move(*stored);
    } else
#endif
    {
        if (!fs::exists(file, ec)) return;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            KeepDamagedFile("it cannot be opened");
            return;
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        in.close();
        text = buffer.str();
    }

    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        KeepDamagedFile(text.empty() ? "it is empty" : "it is not valid JSON");
        return;
    }
    if (!json.is_object()) {
        KeepDamagedFile("it is not a JSON object");
        return;
    }
    std::map<std::string, std::string, std::less<>> values;
    for (const auto& [key, value] : json.items()) {
        if (!value.is_string()) {
            KeepDamagedFile("the value of \"" + key + "\" is not a string");
            return;
        }
        values.emplace(key, value.get<std::string>());
    }
    _values = std::move(values);
}

void PreferenceStore::KeepDamagedFile(const std::string& reason) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = FilePath();
    const std::string stem = file.string() + ".damaged-" + TimeStamp();
#ifdef __EMSCRIPTEN__
    if (InBrowserStorage()) {
        std::string error;
        const bool kept =
            Web::BrowserStorage::Write(stem, Web::BrowserStorage::Read(file.string()).value_or(""), error);
        Web::BrowserStorage::Remove(file.string());
        Log::Error("Preferences in browser storage are damaged: " + reason + "; " +
                   (kept ? "kept as " + stem : "could not be kept (" + error + ")") +
                   "; starting with empty preferences");
        _values.clear();
        return;
    }
#endif
    fs::path aside = stem;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = stem + "-" + std::to_string(n);

    fs::rename(file, aside, ec);
    std::string where =
        ec ? "it could not be moved aside (" + ec.message() + ")" : "kept as " + aside.filename().string();
    Log::Error("Preference file " + file.string() + " is damaged: " + reason + "; " + where +
               "; starting with empty preferences");
    _values.clear();
}

bool PreferenceStore::Save() {
    if (!IsPersistent()) return true;
    namespace fs = std::filesystem;

    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : _values) json[key] = value;
    // Every string was checked on the way in; replacing keeps dump() from ever throwing regardless.
    const std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    const fs::path file = FilePath();
#ifdef __EMSCRIPTEN__
    if (InBrowserStorage()) {
        std::string error;
        if (Web::BrowserStorage::Write(file.string(), text, error)) return true;
        Log::Error("Could not write preferences to browser storage: " + error);
        return false;
    }
#endif
    fs::path temp = file;
    temp += TEMP_SUFFIX;
    std::error_code ec;
    fs::create_directories(_directory, ec);

    std::string error;
    if (!WriteFileDurably(temp, text, error)) {
        fs::remove(temp, ec);
        Log::Error("Could not write preferences to " + file.string() + ": " + error);
        return false;
    }
    fs::rename(temp, file, ec);
    if (ec) {
        Log::Error("Could not write preferences to " + file.string() + ": " + ec.message());
        fs::remove(temp, ec);
        return false;
    }
    SyncDirectory(_directory);
    return true;
}

PreferenceStore& PreferenceStore::Current() {
    if (g_current) return *g_current;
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
