/*
 * Sends log lines to the installed sink, or to stderr when there is none, holding one lock while a
 * line is written. LogCapture installs such a sink: it sorts lines into its lists by level, and
 * empties the sink when destroyed.
 */
#include "platform/log/Log.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace Platform {
namespace {
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
bool& Quiet() {
    static bool quiet = false;
    return quiet;
}
// Lines come from the main thread and from the analytics sender's thread.
std::recursive_mutex& LogMutex() {
    // Recursive because ErrorOnce holds it while calling Write, which locks again; a sink may also
    // log in turn on the same thread.
    static std::recursive_mutex mutex;
    return mutex;
}
void Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(LogMutex());
    // The sink comes before the quiet test, so it receives Info lines even when quiet.
    if (auto& sink = CurrentSink()) {
        sink(level, message);
        return;
    }
    if (level == LogLevel::Info && Quiet()) return;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}
}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }
void Log::ErrorOnce(std::string_view message) {
    std::lock_guard lock(LogMutex());
    // Kept for the life of the program, so a message already given before a LogCapture starts is
    // not captured when ErrorOnce gets it again.
    static std::set<std::string, std::less<>> said;
    if (said.contains(message)) return;
    said.emplace(message);
    Write(LogLevel::Error, message);
}
void Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    CurrentSink() = std::move(sink);
}
void Log::SetQuiet(bool quiet) { Quiet() = quiet; }

LogCapture::LogCapture() {
    Log::SetSink([this](LogLevel level, std::string_view message) {
        auto& list = level == LogLevel::Error ? _errors : level == LogLevel::Warning ? _warnings : _infos;
        list.emplace_back(message);
    });
}
LogCapture::~LogCapture() { Log::SetSink({}); }
bool LogCapture::HasError(std::string_view text) const {
    for (const auto& e : _errors)
        if (e.find(text) != std::string::npos) return true;
    return false;
}
void LogCapture::Clear() {
    _errors.clear();
    _infos.clear();
    _warnings.clear();
}

}  // namespace Platform
