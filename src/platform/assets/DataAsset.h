// The base of data assets: tuning, catalogues, presets. Loaded once by path from the assets folder and
// shared; never changed at run time. Fields are declared once in Reflect, like a component's.
#pragma once
#include <string>

namespace Platform {

class Reflector;

class DataAsset {
public:
    virtual ~DataAsset() = default;
    virtual void Reflect(Reflector&) {}
    // Runs after the fields were read (derived values, validation).
    virtual void OnLoaded() {}

    const std::string& AssetPath() const { return _assetPath; }
    void SetAssetPath(std::string path) { _assetPath = std::move(path); }

private:
    std::string _assetPath;
};

}  // namespace Platform

// After the class, since the database needs it: every data asset's header brings the asset slots
// (through the database), so wherever an asset type is complete its fields can be read.
#include "platform/assets/AssetDatabase.h"
