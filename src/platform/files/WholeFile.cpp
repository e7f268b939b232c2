/*
 * Each function opens, transfers and closes within one call, in binary mode, so bytes pass
 * untranslated.
 */
#include "platform/files/WholeFile.h"

#include <cstdio>

namespace Platform {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string bytes;
    char chunk[16384];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    // A zero from fread means end of file or an error; ferror, asked before the close, tells
    // which.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, WriteMode mode) {
    std::FILE* file = std::fopen(path.c_str(), mode == WriteMode::Append ? "ab" : "wb");
    if (!file) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The call stands left of && so the stream is still flushed and closed after a failed write.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

}  // namespace Platform
