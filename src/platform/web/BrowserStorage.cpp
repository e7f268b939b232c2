#include "platform/web/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>

namespace {

// Texts cross as UTF-8 C strings; the JavaScript side owns nothing after a call returns.
// JavaScript inside: kept as written.
// clang-format off
EM_JS(int, vantrel_storage_available, (), {
    // Reading is the test: a full storage still reads, and a write that fails says why at its own time.
    try {
        const storage = window.localStorage;
        if (!storage) return 0;
        storage.getItem("vantrel.probe");
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// JavaScript inside: kept as written.
// clang-format off
EM_JS(char*, vantrel_storage_read, (const char* key), {
    let value = null;
    try {
        value = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
        value = null;
    }
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});
// clang-format on

// Returns 0 on success, otherwise a malloc'ed reason the caller frees.
// JavaScript inside: kept as written.
// clang-format off
EM_JS(char*, vantrel_storage_write, (const char* key, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 0;
    } catch (e) {
        const reason = String((e && e.name) || e);
        const size = lengthBytesUTF8(reason) + 1;
        const out = _malloc(size);
        stringToUTF8(reason, out, size);
        return out;
    }
});
// clang-format on

// JavaScript inside: kept as written.
// clang-format off
EM_JS(void, vantrel_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});
// clang-format on

}  // namespace

namespace Platform::Web {

bool BrowserStorage::Available() {
    static const bool available = vantrel_storage_available() != 0;
    return available;
}

std::optional<std::string> BrowserStorage::Read(const std::string& key) {
    char* value = vantrel_storage_read(key.c_str());
    if (!value) return std::nullopt;
    std::string text(value);
    std::free(value);
    return text;
}

bool BrowserStorage::Write(const std::string& key, const std::string& text, std::string& error) {
    char* reason = vantrel_storage_write(key.c_str(), text.c_str());
    if (!reason) return true;
    error = reason;
    std::free(reason);
    return false;
}

void BrowserStorage::Remove(const std::string& key) { vantrel_storage_remove(key.c_str()); }

}  // namespace Platform::Web

#else

namespace Platform::Web {

bool BrowserStorage::Available() { return false; }
std::optional<std::string> BrowserStorage::Read(const std::string&) { return std::nullopt; }
bool BrowserStorage::Write(const std::string&, const std::string&, std::string& error) {
    error = "no browser storage outside the browser";
    return false;
}
void BrowserStorage::Remove(const std::string&) {}

}  // namespace Platform::Web

#endif
