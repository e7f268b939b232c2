// Finds and loads data by path below the assets folder: text files, and data assets read from JSON into
// their reflected fields (cached, so every path yields one shared instance, and a damaged one is
// reported once). Templates live elsewhere.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/assets/DataAsset.h"
#include "platform/scene/JsonFwd.h"

namespace Platform {

class AssetDatabase {
public:
    // The assets folder: $VANTREL_ASSETS, else "assets" next to the executable's folder or the
    // working directory, whichever exists first.
    static const std::string& Root();
    static void SetRoot(std::string root);
    static std::string FullPath(std::string_view relativePath);
    static bool Exists(std::string_view relativePath);

    // Reads a whole file below the root; logs one error line and returns nothing when it cannot.
    static std::optional<std::string> ReadText(std::string_view relativePath);
    // Reads and parses JSON; errors name the file (and the position for syntax errors).
    static std::optional<Json> ReadJsonFile(std::string_view relativePath);
    // Keeps a file's parsed JSON for the next ReadJsonFile of it, so a file that one pass reads (the
    // index of asset types) and a later one loads is read and parsed once. `size` and `writeTime` are
    // the file's as seen before it was read: a file changed since is read afresh. Thread-safe, so the
    // first pass can run while a window opens.
    static void KeepParsed(std::string_view relativePath, Json json, std::uintmax_t size,
                           std::filesystem::file_time_type writeTime);
    // Lets go of what was kept and not read (start-up is over).
    static void ForgetKept();

    template <class T>
    static std::shared_ptr<T> Load(const std::string& relativePath) {
        auto key = std::make_pair(std::type_index(typeid(T)), relativePath);
        if (auto it = Cache().find(key); it != Cache().end()) return std::static_pointer_cast<T>(it->second);
        auto asset = std::make_shared<T>();
        if (!Fill(*asset, relativePath)) {
            // Remembered as missing: the error line was written once, and every later reference
            // gets the same answer without reading (and reporting) the file again.
            Cache()[key] = nullptr;
            return nullptr;
        }
        Cache()[key] = asset;
        return asset;
    }
    // Registers an asset built in code under a path (tests, generated content).
    template <class T>
    static void Put(const std::string& relativePath, std::shared_ptr<T> asset) {
        asset->SetAssetPath(relativePath);
        Cache()[std::make_pair(std::type_index(typeid(T)), relativePath)] = std::move(asset);
    }
    static void ClearCache();

    // Fills a data asset's reflected fields from a JSON object; missing fields keep their defaults.
    static bool FillFromJson(DataAsset& asset, const Json& json, const std::string& fileForErrors);

private:
    static bool Fill(DataAsset& asset, const std::string& relativePath);
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<DataAsset>>& Cache();
};

}  // namespace Platform

// After the class: the asset slots of Reflector::Asset load through it.
#include "platform/assets/AssetSlots.h"
