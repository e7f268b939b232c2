// The browser's persistent key-value storage (window.localStorage) as the preference store uses it.
// Owns only the calls into the page: a write is finished, and on its way to the disk, when the call
// returns, so closing the tab right after a save keeps it. Empty stand-ins outside the browser.
#pragma once
#include <optional>
#include <string>

namespace Platform::Web {

class BrowserStorage {
public:
    // False where the page's storage cannot even be read (a privacy mode that forbids it, a sandboxed
    // frame, a getter that throws). Storage that is full is available: it reads, and writes fail.
    static bool Available();
    // The stored text, or nothing when the key was never written.
    static std::optional<std::string> Read(const std::string& key);
    // False with the browser's reason in `error` (quota exceeded, storage switched off).
    static bool Write(const std::string& key, const std::string& text, std::string& error);
    static void Remove(const std::string& key);
};

}  // namespace Platform::Web
