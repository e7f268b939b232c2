#include "core/config/SingletonAsset.h"

#include <algorithm>
#include <filesystem>

#include "platform/scene/Json.h"

namespace Pellomar::detail {
namespace fs = std::filesystem;

std::vector<std::string> FindAssetFilesOfType(std::string_view typeName) {
    std::vector<std::string> found;
    const fs::path root = Platform::AssetDatabase::Root();
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return found;
    const std::string marker = "\"$type\"";
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        const std::string relative = fs::relative(it->path(), root, ec).generic_string();
        if (ec) continue;
        auto text = Platform::AssetDatabase::ReadText(relative);
        if (!text || text->find(marker) == std::string::npos) continue;
        // Other files are none of our business: a broken one is reported when something loads it.
        Platform::Json j = Platform::Json::parse(*text, nullptr, false);
        if (j.is_object() && j.contains("$type") && j["$type"].is_string() &&
            j["$type"].get<std::string>() == typeName)
            found.push_back(relative);
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace Pellomar::detail
