// The index of typed assets the build writes: read back as written while the folder is as it was, and
// refused (so the game scans instead) after any change a later start must not miss.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/assets/AssetTypeIndex.h"
#include "support/TempAssetRoot.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

// A small asset folder with its index written, every file and folder dated well in the past first, so
// that a change the test makes gets a time of its own even on a file system with coarse times.
struct IndexedFolder {
    AssetsTest::TempAssetRoot root;
    IndexedFolder() {
        root.Write("config/Game.json", R"({"$type": "GameConfig", "A": 1})");
        root.Write("templates/b.json", R"({"$type": "Level"})");
        root.Write("templates/a.json", R"({"$type": "Level"})");
        // "$type" deeper down is a component's, not the file's.
        root.Write("templates/nested.json", R"({"Components": [{"$type": "MeshRenderer"}]})");
        root.Write("plain.json", R"({"x": 1})");
        root.Write("levels/001.level", "S 1\n");
        const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& entry : fs::recursive_directory_iterator(root.Dir()))
            fs::last_write_time(entry, past);
        fs::last_write_time(root.Dir(), past);
        std::string error;
        const auto index = AssetTypeIndex::Scan(root.Dir(), AssetTypeIndex::StampJsonFiles(root.Dir()));
        EXPECT_TRUE(index.Write(root.Dir(), error)) << error;
    }
};

TEST(AssetTypeIndex, AWrittenIndexIsReadBackWhileTheFolderIsUnchanged) {
    IndexedFolder folder;
    std::string whyNot;
    const auto index = AssetTypeIndex::Read(folder.root.Dir(), whyNot);
    ASSERT_TRUE(index) << whyNot;
    EXPECT_EQ(index->FilesOfType("Level"),
              (std::vector<std::string>{"templates/a.json", "templates/b.json"}));
    EXPECT_EQ(index->FilesOfType("GameConfig"), std::vector<std::string>{"config/Game.json"});
    EXPECT_TRUE(index->FilesOfType("MeshRenderer").empty());
    EXPECT_EQ(index->TypeCount(), 2u);
    EXPECT_TRUE(index->StillCurrent(folder.root.Dir()));
}

TEST(AssetTypeIndex, AnyChangeToTheFolderMakesTheIndexStale) {
    struct Case {
        const char* name;
        std::function<void(AssetsTest::TempAssetRoot&)> change;
        const char* why;
    };
    const Case cases[] = {
        {"no index", [](auto& r) { fs::remove(r.Dir() / AssetTypeIndex::FILE_NAME); }, "there is none"},
        {"damaged index",
         [](auto& r) { r.Write(AssetTypeIndex::FILE_NAME, "{\"format\": 1, \"files\": [[1]]"); },
         "it cannot be read"},
        {"another format",
         [](auto& r) { r.Write(AssetTypeIndex::FILE_NAME, R"({"format": 99, "files": [], "folders": []})"); },
         "it is of another format"},
        {"file rewritten, other size", [](auto& r) { r.Write("plain.json", R"({"x": 100})"); }, "changed"},
        {"file touched, same size",
         [](auto& r) { fs::last_write_time(r.Dir() / "plain.json", fs::file_time_type::clock::now()); },
         "changed"},
        {"file removed", [](auto& r) { fs::remove(r.Dir() / "templates/a.json"); }, "changed"},
        {"file added at the top", [](auto& r) { r.Write("new.json", R"({"$type": "Level"})"); }, "changed"},
        {"file added where no JSON was", [](auto& r) { r.Write("levels/new.json", R"({"$type": "Level"})"); },
         "changed"},
    };
    for (const Case& c : cases) {
        IndexedFolder folder;
        c.change(folder.root);
        std::string whyNot;
        EXPECT_FALSE(AssetTypeIndex::Read(folder.root.Dir(), whyNot)) << c.name;
        EXPECT_NE(whyNot.find(c.why), std::string::npos) << c.name << ": " << whyNot;
    }
}

TEST(AssetTypeIndex, AnIndexReadEarlierNoticesALaterChange) {
    IndexedFolder folder;
    std::string whyNot;
    const auto index = AssetTypeIndex::Read(folder.root.Dir(), whyNot);
    ASSERT_TRUE(index) << whyNot;
    folder.root.Write("templates/c.json", R"({"$type": "Level"})");
    EXPECT_FALSE(index->StillCurrent(folder.root.Dir()));
}

}  // namespace
