// Points the asset database at a fresh temporary folder for one test and restores it afterwards;
// the caches of assets and templates are emptied both ways so no test sees another's files.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/assets/AssetDatabase.h"
#include "platform/assets/TemplateLoader.h"

namespace AssetsTest {

class TempAssetRoot {
public:
    TempAssetRoot() : _previous(Platform::AssetDatabase::Root()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        _dir = std::filesystem::temp_directory_path() /
               ("vantrel-assets-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        Platform::AssetDatabase::SetRoot(_dir.string());
        Platform::AssetDatabase::ClearCache();
        Platform::TemplateLoader::ClearCache();
    }
    ~TempAssetRoot() {
        Platform::AssetDatabase::SetRoot(_previous);
        Platform::AssetDatabase::ClearCache();
        Platform::TemplateLoader::ClearCache();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    TempAssetRoot(const TempAssetRoot&) = delete;
    TempAssetRoot& operator=(const TempAssetRoot&) = delete;

    void Write(const std::string& relativePath, const std::string& text) const {
        auto path = _dir / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    const std::filesystem::path& Dir() const { return _dir; }

private:
    std::string _previous;
    std::filesystem::path _dir;
};

}  // namespace AssetsTest
