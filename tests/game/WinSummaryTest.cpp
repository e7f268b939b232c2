/*
 * Checks that the record of best results survives damage. For each damaged text, one store reads
 * it and sets new bests, then a second store on the same folder shows what reached the disk. The
 * new bests must be there, along with the old text under a key of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/WinSummary.h"
#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Platform::LogCapture;
using Platform::PreferenceStore;
using Vantrel::WinSummary;

std::vector<std::string> KeptCopies(const PreferenceStore& store) {
    std::vector<std::string> keys;
    for (const auto& key : store.Keys())
        if (key.starts_with(std::string(WinSummary::KEY) + ".damaged-")) keys.push_back(key);
    return keys;
}

// A damaged record of bests is said once and kept beside the new one, as the progress save is; what
// can still be read of it (the levels given once) goes on.
TEST(WinSummaryBests, ADamagedRecordIsSaidOnceAndKeptAside) {
    struct Case {
        const char* Name;
        const char* Stored;
        int BestOfOther;  // the stored best of "other.level" afterwards
    };
    // -1 means no best is known. In the last case 001.level has both 9 and 2, so neither is taken,
    // while other.level appears once and keeps its 6.
    const Case cases[] = {
        {"NotJson", "{\"001.level\":", -1},
        {"NotAnObject", "[3,4]", -1},
        {"LevelGivenTwice", R"({"001.level":9,"other.level":6,"001.level":2})", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path dir = StorageTest::MakeTempDir();
        {
            PreferenceStore store(dir);
            store.SetString(WinSummary::KEY, c.Stored);
            ASSERT_TRUE(store.Save());
            LogCapture log;
            // The read comes first and meets the damage. The two writes after it run under the
            // same log capture, so a repeated report would raise the count above one.
            EXPECT_EQ(WinSummary::Best(store, "001.level"), -1);
            WinSummary::SetBest(store, "001.level", 12);
            WinSummary::SetBest(store, "002.level", 20);
            EXPECT_EQ(log.Errors().size(), 1u);
        }
        PreferenceStore reopened(dir);
        LogCapture log;
        EXPECT_EQ(WinSummary::Best(reopened, "001.level"), 12);
        EXPECT_EQ(WinSummary::Best(reopened, "002.level"), 20);
        EXPECT_EQ(WinSummary::Best(reopened, "other.level"), c.BestOfOther);
        const auto copies = KeptCopies(reopened);
        // Stops here when no copy was kept, since the next line reads the first one.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(reopened.GetString(copies[0]), c.Stored);
        // Writing to the repaired record must report nothing, which shows that the damage did not
        // outlive the first session.
        WinSummary::SetBest(reopened, "003.level", 5);
        EXPECT_TRUE(log.Errors().empty());
        fs::remove_all(dir);
    }
}

}  // namespace
