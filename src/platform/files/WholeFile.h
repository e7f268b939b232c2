// A whole file read into memory or written from it, on the C library's streams. The C++ file and
// string streams bring the locale machinery with them (every facet, for narrow and wide characters),
// which is most of the standard library's code in the browser build; these two calls need none of it.
// Owns whole-file transfers only: atomic replacement and durability stay with their writers.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The file's bytes; empty when it cannot be opened or a read fails.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

enum class WriteMode { Replace, Append };

// Writes `bytes` (replacing the file's contents or after them); false when the file cannot be opened
// or any write, the flush or the close fails.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes,
                    WriteMode mode = WriteMode::Replace);

}  // namespace Platform
