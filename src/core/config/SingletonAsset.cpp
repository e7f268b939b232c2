#include "core/config/SingletonAsset.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>

#include "platform/scene/Json.h"

namespace Pellomar::detail {
namespace fs = std::filesystem;

namespace {

using TypeIndex = std::map<std::string, std::vector<std::string>, std::less<>>;

struct FileStamp {
    std::string path;
    std::uintmax_t size = 0;
    fs::file_time_type time;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The JSON files below root with their sizes and times: a walk of the folder without reading a file.
std::vector<FileStamp> StampJsonFiles(const fs::path& root) {
    std::vector<FileStamp> stamps;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return stamps;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        FileStamp stamp;
        stamp.path = it->path().lexically_relative(root).generic_string();
        stamp.size = it->file_size(ec);
        stamp.time = it->last_write_time(ec);
        if (!stamp.path.empty()) stamps.push_back(std::move(stamp));
    }
    std::sort(stamps.begin(), stamps.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return stamps;
}

// Every "$type" asset among the files, by type name, in path order.
TypeIndex IndexAssetTypes(const std::vector<FileStamp>& files) {
    TypeIndex index;
    const std::string marker = "\"$type\"";
    for (const auto& file : files) {
        auto text = Platform::AssetDatabase::ReadText(file.path);
        if (!text || text->find(marker) == std::string::npos) continue;
        // Other files are none of our business: a broken one is reported when something loads it.
        Platform::Json j = Platform::Json::parse(*text, nullptr, false);
        if (j.is_discarded()) continue;
        if (j.is_object() && j.contains("$type") && j["$type"].is_string())
            index[j["$type"].get<std::string>()].push_back(file.path);
        // Typed assets, templates and scenes are loaded soon after: they take this parse.
        Platform::AssetDatabase::KeepParsed(file.path, std::move(j), file.size, file.time);
    }
    return index;
}

}  // namespace

std::vector<std::string> FindAssetFilesOfType(std::string_view typeName) {
    // One read of the folder serves every type; a type that is not found looks again only when a file
    // below the folder was added, removed or rewritten since.
    static std::string indexedRoot;
    static std::vector<FileStamp> indexedFiles;
    static TypeIndex index;
    static bool indexed = false;
    const std::string& root = Platform::AssetDatabase::Root();
    if (indexed && indexedRoot == root)
        if (auto it = index.find(typeName); it != index.end()) return it->second;
    auto files = StampJsonFiles(root);
    if (!indexed || indexedRoot != root || files != indexedFiles) {
        index = IndexAssetTypes(files);
        indexedFiles = std::move(files);
        indexedRoot = root;
        indexed = true;
    }
    auto it = index.find(typeName);
    return it == index.end() ? std::vector<std::string>() : it->second;
}

}  // namespace Pellomar::detail
