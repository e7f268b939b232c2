// vantrel-assetindex: writes the index of typed assets into an assets folder when the game is built, so
// starting the game reads one small file instead of parsing every JSON file to find its assets.
// Usage: vantrel-assetindex ASSETS_FOLDER   (writes ASSETS_FOLDER/asset-types.index)
#include <iostream>

#include "platform/assets/AssetTypeIndex.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vantrel-assetindex ASSETS_FOLDER\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        std::cerr << "vantrel-assetindex: " << root.string() << " is not a folder\n";
        return 2;
    }
    const auto index = Platform::AssetTypeIndex::Scan(root, Platform::AssetTypeIndex::StampJsonFiles(root));
    std::string error;
    if (!index.Write(root, error)) {
        std::cerr << "vantrel-assetindex: " << error << "\n";
        return 1;
    }
    return 0;
}
