// A throw-away assets folder for tests that need their own level files and templates; the real
// assets folder is restored (and every cache dropped) when it goes out of scope.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "core/config/GameConfig.h"
#include "levels/LevelsStorage.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/TemplateLoader.h"

// The asset root and the caches behind it are shared by the whole process, so instances that
// overlap must end in reverse order of creation: each one puts back the root it found when it was
// made.
class TempAssets {
public:
    TempAssets() : _previousRoot(Platform::AssetDatabase::Root()) {
        static int counter = 0;
        // The process id keeps parallel test processes apart and the counter keeps instances
        // within one process apart: the first one in process 1234 gets vantrel-flow-1234-1.
        _root = std::filesystem::temp_directory_path() /
                ("vantrel-flow-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(_root);
        // Both block templates exist before the root is switched, so a test only has to write what
        // it adds or replaces.
        Write(
            "templates/blocks/base.json",
            R"({"Name":"Block","Tag":"Block","Children":[{"Name":"Visual"}],"Components":[{"$type":"BaseBlock"}]})");
        Write("templates/blocks/hard.json",
              R"({"Name":"HardBlock","Tag":"Block","Components":[{"$type":"BaseBlock","Type":"Hard"}]})");
        Use(_root.string());
    }
    ~TempAssets() {
        Use(_previousRoot);
        std::error_code ec;
        // The error_code form reports a failed removal through ec instead of throwing out of the
        // destructor.
        std::filesystem::remove_all(_root, ec);
    }

    void Write(const std::string& relative, const std::string& text) const {
        auto path = _root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Path(const std::string& relative) const { return (_root / relative).string(); }

private:
    // The root changes before the caches and singletons are dropped, so whatever is loaded next
    // comes from the new folder.
    static void Use(const std::string& root) {
        Platform::AssetDatabase::SetRoot(root);
        Platform::AssetDatabase::ClearCache();
        Platform::TemplateLoader::ClearCache();
        Vantrel::Levels::Storage::LevelsStorage::ForgetInstance();
        Vantrel::Configs::GameConfig::ForgetInstance();
    }

    std::string _previousRoot;
    std::filesystem::path _root;
};
