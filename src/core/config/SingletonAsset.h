// The data-asset base reached as one shared instance: the first asset of the type found anywhere
// under the assets folder. A file declares its type with a "$type" key naming T::ASSET_TYPE.
// It owns the per-type slot only; the asset database owns loading and caching.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/AssetDatabase.h"
#include "platform/assets/DataAsset.h"

namespace Pellomar {

namespace detail {
// Asset paths (sorted) of the JSON files below the assets folder whose "$type" is typeName.
std::vector<std::string> FindAssetFilesOfType(std::string_view typeName);
}  // namespace detail

template <class T>
class SingletonAsset : public Platform::DataAsset {
public:
    // Searches again on every call while no asset has been found.
    static std::shared_ptr<T> Instance() {
        if (!_instance) Init();
        return _instance;
    }

    // Once stored, the instance is never replaced.
    static void Init() {
        if (_instance) return;
        for (const auto& path : detail::FindAssetFilesOfType(T::ASSET_TYPE)) {
            if (auto asset = Platform::AssetDatabase::Load<T>(path)) {
                _instance = std::move(asset);
                return;
            }
        }
    }

    // Tests and tools that switch the assets folder start over with this.
    static void ForgetInstance() { _instance = nullptr; }

protected:
    // An authoring convenience; the running game has no hierarchy to select in.
    void SelectInHierarchy() {}

private:
    static inline std::shared_ptr<T> _instance;
};

}  // namespace Pellomar
