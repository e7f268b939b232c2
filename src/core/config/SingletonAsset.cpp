#include "core/config/SingletonAsset.h"

#include <filesystem>
#include <optional>

#include "platform/assets/AssetTypeIndex.h"
#include "platform/log/Log.h"
#include "platform/scene/Json.h"

namespace Pellomar::detail {

namespace {

// The folder read afresh: every typed file parsed, its parse kept for the load that follows (typed
// assets, templates and scenes are loaded soon after).
Platform::AssetTypeIndex ScanFolder(const std::string& root) {
    return Platform::AssetTypeIndex::Scan(
        root, Platform::AssetTypeIndex::StampJsonFiles(root), [](const auto& file, Platform::Json&& json) {
            Platform::AssetDatabase::KeepParsed(file.path, std::move(json), file.size, file.time);
        });
}

}  // namespace

std::vector<std::string> FindAssetFilesOfType(std::string_view typeName) {
    // One index serves every type: the one the build wrote when it is there and current, else one
    // made by reading the folder. A type that is not found looks again only when a file below the
    // folder was added, removed or rewritten since.
    static std::string indexedRoot;
    static std::optional<Platform::AssetTypeIndex> index;
    const std::string& root = Platform::AssetDatabase::Root();
    if (!index || indexedRoot != root) {
        std::string whyNot;
        index = Platform::AssetTypeIndex::Read(root, whyNot);
        if (!index) {
            Platform::Log::Info("assets: not using the asset type index of " + root + " (" + whyNot +
                                "); reading every asset file instead");
            index = ScanFolder(root);
        }
        indexedRoot = root;
    } else if (index->FilesOfType(typeName).empty() && !index->StillCurrent(root)) {
        index = ScanFolder(root);
    }
    return index->FilesOfType(typeName);
}

}  // namespace Pellomar::detail
