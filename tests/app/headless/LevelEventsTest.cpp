/*
 * Starts the headless game at chosen level indices and checks that the latest analytics event
 * names the mode and the catalogue version, then builds small storages by hand to see what that
 * version depends on. ParamOf turns an event's parameter into text for the first test. The second
 * test takes three shipped levels as material and hashes them in different arrangements through
 * SetLevels and CatalogueVersion. The two tests share the LevelsStorage singleton, which they read
 * and do not change.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/HeadlessDriver.h"
#include "core/config/GameConfig.h"
#include "levels/LevelConfig.h"
#include "levels/LevelsStorage.h"
#include "platform/analytics/TrackerClient.h"

namespace fs = std::filesystem;

namespace {

// A missing key and a value of another type come back as two different marker texts, so a failed
// comparison prints which of the two happened.
std::string ParamOf(const Platform::AnalyticsEvent& event, const std::string& key) {
    for (const auto& p : event.Params)
        if (p.Key == key) {
            const auto* text = std::get_if<std::string>(&p.Value.Value);
            return text ? *text : "<not a string>";
        }
    return "<absent>";
}

// The catalogue's levels report how they were chosen, and which catalogue they belong to: an index
// inside the ordered list plays in order, one past it draws from the pool.
TEST(LevelEvents, NameTheirModeAndTheCatalogue) {
    struct Case {
        int startIndex;
        const char* mode;
    };
    const auto storage = Vantrel::Levels::Storage::LevelsStorage::Instance();
    ASSERT_NE(storage, nullptr);
    const int ordered = static_cast<int>(storage->LevelsByOrder().size());
    // The second index is counted from the size of the ordered list, so it stays past the end when
    // levels are added: with 40 ordered levels it is 45.
    for (const Case& c : {Case{3, "ordered"}, Case{ordered + 5, "pool"}}) {
        SCOPED_TRACE(c.mode);
        const fs::path dir =
            fs::temp_directory_path() / ("vantrel-level-events-" + std::to_string(::getpid()));
        // Both cases use the same directory name, as the process id does not change between them,
        // so data left by an earlier run must go first.
        fs::remove_all(dir);
        {
            // The driver lives in this inner block so that it is destroyed before its data
            // directory is removed below.
            Vantrel::Driver::DriverOptions options;
            options.headless = true;
            options.dataDir = dir.string();
            options.configure = [&](Vantrel::Configs::GameConfig& config) {
                config.IsStartFromLevel = true;
                config.StartFromLevelNum = c.startIndex;
            };
            Vantrel::Driver::HeadlessDriver driver(options);
            std::string error;
            ASSERT_TRUE(driver.Start(error)) << error;
            ASSERT_FALSE(driver.Analytics().RecentEvents().empty());
            const auto& start = driver.Analytics().RecentEvents().back();
            EXPECT_EQ(ParamOf(start, "mode"), c.mode);
            EXPECT_EQ(ParamOf(start, "catalogue_version"), storage->CatalogueVersion());
        }
        fs::remove_all(dir);
    }
}

// The version follows the lists alone: the same lists give the same version, a level moved, left
// out or added gives another.
TEST(LevelEvents, TheCatalogueVersionChangesWithTheListsAlone) {
    using Vantrel::Levels::Storage::LevelConfig;
    using Vantrel::Levels::Storage::LevelsStorage;
    using List = std::vector<std::shared_ptr<LevelConfig>>;
    const auto shipped = LevelsStorage::Instance();
    ASSERT_NE(shipped, nullptr);
    ASSERT_GE(shipped->LevelsByOrder().size(), 3u);
    const auto a = shipped->LevelsByOrder()[0], b = shipped->LevelsByOrder()[1],
               c = shipped->LevelsByOrder()[2];
    auto version = [](List ordered, List pool) {
        LevelsStorage storage;
        storage.SetLevels(std::move(ordered), std::move(pool), 0);
        return storage.CatalogueVersion();
    };
    const std::string base = version({a, b}, {c});
    EXPECT_EQ(base.size(), 16u);
    EXPECT_EQ(version({a, b}, {c}), base);
    // The variants swap the order, move a level across the two lists in both directions, and drop
    // one.
    for (const std::string& other : {version({b, a}, {c}), version({a}, {b, c}), version({a, b, c}, {}),
                                     version({a, b}, {}), shipped->CatalogueVersion()})
        EXPECT_NE(other, base);
}

}  // namespace
