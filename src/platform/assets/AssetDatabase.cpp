/*
 * Resolves asset paths against one root folder, reads the files there and fills data assets from
 * their JSON. A load runs Fill, which gets the JSON from ReadJsonFile and hands it to
 * FillFromJson. ReadJsonFile first looks for a parse left earlier through KeepParsed and otherwise
 * reads the file through ReadText. The root, the asset cache and the kept parses are
 * function-local statics, so they come into being on first use; a mutex guards the kept parses.
 */
#include "platform/assets/AssetDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "platform/assets/JsonFieldReader.h"
#include "platform/files/WholeFile.h"
#include "platform/log/Log.h"

namespace Platform {
namespace fs = std::filesystem;
namespace {
std::string& RootStorage() {
    static std::string root;
    return root;
}
// An empty variable counts as unset. Next, the search climbs from the executable's folder towards
// the file system root, so /work/build/bin/game finds /work/assets. When the link cannot be read
// or nothing is found on the way up, the relative "assets" is left to the working directory.
std::string FindRoot() {
    if (const char* env = std::getenv("VANTREL_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path())
            if (fs::is_directory(dir / "assets", ec)) return (dir / "assets").string();
    }
    return "assets";
}

// The size and time travel with the parse, so ReadJsonFile can tell whether the file has changed
// since.
struct KeptJson {
    Json json;
    std::uintmax_t size;
    fs::file_time_type writeTime;
};
struct Kept {
    std::mutex mutex;
    std::unordered_map<std::string, KeptJson> byPath;  // by full path, so a new root misses
};
Kept& KeptStorage() {
    static Kept kept;
    return kept;
}
}  // namespace

const std::string& AssetDatabase::Root() {
    auto& root = RootStorage();
    // Empty means not searched for yet, so SetRoot with an empty string makes the next call search
    // again.
    if (root.empty()) root = FindRoot();
    return root;
}

void AssetDatabase::SetRoot(std::string root) { RootStorage() = std::move(root); }

std::string AssetDatabase::FullPath(std::string_view relativePath) {
    return (fs::path(Root()) / fs::path(relativePath)).string();
}

bool AssetDatabase::Exists(std::string_view relativePath) {
    // A path outside the assets folder is never an asset, even when a file is there.
    fs::path rel(relativePath);
    // Joining an absolute path onto the root would replace the root altogether, so it is refused
    // before FullPath is used.
    if (rel.is_absolute()) return false;
    // Whole path parts are compared: "a..b/c.json" passes, while "a/../b.json" is refused although
    // it would stay inside.
    for (auto& part : rel)
        if (part == "..") return false;
    std::error_code ec;
    return fs::exists(FullPath(relativePath), ec);
}

std::optional<std::string> AssetDatabase::ReadText(std::string_view relativePath) {
    // Asset paths are data: refuse anything that climbs out of the assets folder.
    fs::path rel(relativePath);
    for (auto& part : rel)
        if (part == "..") {
            Log::Error("asset path '" + std::string(relativePath) + "' leaves the assets folder");
            return std::nullopt;
        }
    if (rel.is_absolute()) {
        Log::Error("asset path '" + std::string(relativePath) + "' must be relative to the assets folder");
        return std::nullopt;
    }
    std::optional<std::string> text = ReadWholeFile(FullPath(relativePath));
    if (!text) Log::Error("cannot read asset '" + std::string(relativePath) + "'");
    return text;
}

void AssetDatabase::KeepParsed(std::string_view relativePath, Json json, std::uintmax_t size,
                               fs::file_time_type writeTime) {
    Kept& kept = KeptStorage();
    std::lock_guard lock(kept.mutex);
    // A second parse kept for the same path replaces the first.
    kept.byPath.insert_or_assign(FullPath(relativePath), KeptJson{std::move(json), size, writeTime});
}

void AssetDatabase::ForgetKept() {
    Kept& kept = KeptStorage();
    std::lock_guard lock(kept.mutex);
    kept.byPath.clear();
}

std::optional<Json> AssetDatabase::ReadJsonFile(std::string_view relativePath) {
    const std::string full = FullPath(relativePath);
    std::optional<KeptJson> entry;
    {
        Kept& kept = KeptStorage();
        std::lock_guard lock(kept.mutex);
        // The entry is taken out whether or not it proves current, so one kept parse serves one
        // read at most. The file checks below then run without holding the lock.
        if (auto it = kept.byPath.find(full); it != kept.byPath.end()) {
            entry = std::move(it->second);
            kept.byPath.erase(it);
        }
    }
    if (entry) {
        std::error_code sizeError, timeError;
        const auto size = fs::file_size(full, sizeError);
        const auto writeTime = fs::last_write_time(full, timeError);
        // An error from either query counts as a change, and the file is then read afresh.
        if (!sizeError && !timeError && size == entry->size && writeTime == entry->writeTime)
            return std::move(entry->json);
    }
    auto text = ReadText(relativePath);
    if (!text) return std::nullopt;
    // With false as the third argument a syntax error gives a discarded value instead of an
    // exception.
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        Log::Error("asset '" + std::string(relativePath) + "' is not valid JSON");
        return std::nullopt;
    }
    return j;
}

bool AssetDatabase::FillFromJson(DataAsset& asset, const Json& json, const std::string& fileForErrors) {
    if (!json.is_object()) {
        Log::Error("asset '" + fileForErrors + "' must hold a JSON object");
        return false;
    }
    const std::string where = "asset '" + fileForErrors + "'";
    // Reflect runs twice: here to collect the field names, below to read the values. It must
    // therefore declare the same fields each time. Keys that start with '$', such as "$type", are
    // not fields and are not reported.
    DeclaredFields declared;
    asset.Reflect(declared);
    for (auto it = json.begin(); it != json.end(); ++it)
        if (!it.key().starts_with('$') && !declared.All.count(it.key()))
            ReportUnknownField(where, it.key(), declared.All);
    JsonFieldReader reader(json, where);
    asset.Reflect(reader);
    asset.OnLoaded();
    // A wrong field keeps its default; the asset is still usable.
    return true;
}

bool AssetDatabase::Fill(DataAsset& asset, const std::string& relativePath) {
    // Set before anything is read, so Reflect and OnLoaded can already use the path.
    asset.SetAssetPath(relativePath);
    auto json = ReadJsonFile(relativePath);
    if (!json) return false;
    return FillFromJson(asset, *json, relativePath);
}

// Remembered failures go too, so the next Load tries those files again. Assets still held
// elsewhere live on, and a later Load of their path makes a second instance.
void AssetDatabase::ClearCache() {
    Cache().clear();
    ForgetKept();
}

// The type is part of the key, so one path loaded as two types gives two assets. A null value
// records a load that failed.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<DataAsset>>& AssetDatabase::Cache() {
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<DataAsset>> cache;
    return cache;
}

}  // namespace Platform
