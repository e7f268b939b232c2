// Locates files of the assets folder: an explicit folder from the caller wins, then the
// VANTREL_ASSETS environment variable, then "assets" in the working directory or next to (or up to two
// folders above) the executable.
#pragma once
#include <string>

namespace Platform {

// Returns the full path of `relative` inside the assets folder, or an empty string when not found.
std::string ResolveAssetPath(const std::string& relative, const std::string& assetsDir = {});

}  // namespace Platform
