// A fresh folder of the benchmark's own in the temporary folder, named for the process so runs side
// by side do not meet; the benchmark removes it when it is done.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path BenchDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("vantrel-bench-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
