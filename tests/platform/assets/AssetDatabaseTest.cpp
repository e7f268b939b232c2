// What one pass over the asset files keeps for the next: a parse a later load takes instead of reading
// the file again, but never one of a file that has changed since.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/assets/AssetDatabase.h"
#include "platform/scene/Json.h"
#include "support/TempAssetRoot.h"

using namespace Platform;

namespace {

TEST(AssetDatabase, AKeptParseIsTakenOnceAndNeverForAChangedFile) {
    AssetsTest::TempAssetRoot root;
    namespace fs = std::filesystem;
    auto keep = [&](const char* path, const char* kept) {
        const fs::path file = root.Dir() / path;
        AssetDatabase::KeepParsed(path, Json::parse(kept), fs::file_size(file), fs::last_write_time(file));
    };
    root.Write("a.json", R"({"v": "disk"})");
    keep("a.json", R"({"v": "kept"})");
    EXPECT_EQ((*AssetDatabase::ReadJsonFile("a.json"))["v"], "kept");
    EXPECT_EQ((*AssetDatabase::ReadJsonFile("a.json"))["v"], "disk");  // taken once

    keep("a.json", R"({"v": "kept"})");
    root.Write("a.json", R"({"v": "rewritten"})");  // another size
    EXPECT_EQ((*AssetDatabase::ReadJsonFile("a.json"))["v"], "rewritten");

    keep("a.json", R"({"v": "kept"})");
    fs::last_write_time(root.Dir() / "a.json",
                        fs::last_write_time(root.Dir() / "a.json") + std::chrono::seconds(1));
    EXPECT_EQ((*AssetDatabase::ReadJsonFile("a.json"))["v"], "rewritten");  // same size, newer

    keep("a.json", R"({"v": "kept"})");
    AssetDatabase::ForgetKept();
    EXPECT_EQ((*AssetDatabase::ReadJsonFile("a.json"))["v"], "rewritten");
}

}  // namespace
