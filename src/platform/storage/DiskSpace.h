// How much room is left on the disk that holds a path, so that writers of lesser data (the analytics
// journal and log) can leave the last of it to the progress save. Owns the question alone; each
// writer chooses its own floor.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace Platform::DiskSpace {

// Bytes this process may still write on the file system that holds `path` (a file or a folder that
// exists, or whose parent does); nothing when the system cannot tell.
std::optional<std::uint64_t> Available(const std::filesystem::path& path);

// Stands in for the real question (a test's nearly full disk); an empty function restores it.
using Probe = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;
void SetProbe(Probe probe);

}  // namespace Platform::DiskSpace
