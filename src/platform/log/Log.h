// Error and informational lines of the engine and the game.
// Owns the sink (stderr by default) and a capture hook for tests; it does not format structured data.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // An error line the first time this message is given, nothing after: a reference that should
    // never be missing is said once, not at every frame or press that finds it missing.
    static void ErrorOnce(std::string_view message);

    using Sink = std::function<void(LogLevel, std::string_view)>;
    // Replaces the sink; an empty sink restores stderr.
    static void SetSink(Sink sink);
    // Info lines are dropped when quiet (the headless driver's --json output stays clean).
    static void SetQuiet(bool quiet);
};

// Captures every line written while it lives; tests use it to assert on error lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Errors() const { return _errors; }
    const std::vector<std::string>& Infos() const { return _infos; }
    const std::vector<std::string>& Warnings() const { return _warnings; }
    bool HasError(std::string_view text) const;
    void Clear();

private:
    std::vector<std::string> _errors, _infos, _warnings;
};

}  // namespace Platform
