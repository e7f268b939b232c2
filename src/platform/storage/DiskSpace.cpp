/*
 * Answers from the installed probe if there is one, otherwise from statvfs, or with nothing on
 * Windows and in the browser.
 */
#include "platform/storage/DiskSpace.h"

#include <mutex>
#include <utility>

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <sys/statvfs.h>
#endif

namespace Platform::DiskSpace {

namespace {
std::mutex g_mutex;
Probe g_probe;

std::optional<std::uint64_t> Ask(const std::filesystem::path& path) {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    struct statvfs info {};
    // A file not yet created fails here, so its folder is asked instead.
    if (::statvfs(path.c_str(), &info) != 0 &&
        (!path.has_parent_path() || ::statvfs(path.parent_path().c_str(), &info) != 0))
        return std::nullopt;
    // Widened before multiplying, so a 32-bit product cannot wrap: 2097152 blocks of 4096 bytes
    // give 8589934592.
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
#else
    (void)path;
    return std::nullopt;
#endif
}
}  // namespace

std::optional<std::uint64_t> Available(const std::filesystem::path& path) {
    Probe probe;
    {
        // Held only for the copy: a probe calling SetProbe would otherwise deadlock.
        std::lock_guard lock(g_mutex);
        probe = g_probe;
    }
    return probe ? probe(path) : Ask(path);
}

void SetProbe(Probe probe) {
    std::lock_guard lock(g_mutex);
    g_probe = std::move(probe);
}

}  // namespace Platform::DiskSpace
