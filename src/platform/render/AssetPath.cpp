/*
 * Tries candidate folders in order and returns the first path that names a regular file.
 */
#include "platform/render/AssetPath.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>

namespace Platform {

std::string ResolveAssetPath(const std::string& relative, const std::string& assetsDir) {
    namespace fs = std::filesystem;
    // Passing an error code makes a failed check count as not found instead of throwing.
    std::error_code ec;
    auto found = [&](const fs::path& dir) {
        const fs::path p = dir / relative;
        return !dir.empty() && fs::is_regular_file(p, ec) ? p.string() : std::string();
    };
    // An explicit folder is final: a miss there does not fall through to the other places.
    if (!assetsDir.empty()) return found(assetsDir);
    if (const char* env = std::getenv("VANTREL_ASSETS"); env && *env)
        if (std::string p = found(env); !p.empty()) return p;
    if (std::string p = found("assets"); !p.empty()) return p;
    if (char* base = SDL_GetBasePath()) {
        const fs::path dir = fs::path(base);
        // SDL allocates the string, so it is freed once dir holds a copy.
        SDL_free(base);
        // Executables sit in the build folder or a folder or two below it, next to the assets copy.
        for (const fs::path& candidate :
             {dir / "assets", dir / ".." / "assets", dir / ".." / ".." / "assets"})
            if (std::string p = found(candidate); !p.empty()) return p;
    }
    return {};
}

}  // namespace Platform
