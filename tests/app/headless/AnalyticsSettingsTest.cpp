#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/HeadlessDriver.h"
#include "game/PlayerSettings.h"
#include "platform/analytics/TrackerClient.h"

namespace fs = std::filesystem;

namespace {

// The player's "Analytics" switch is the settings record's "analytics" field: off, nothing is queued
// for sending (and what waited is gone); missing, damaged or on, events are queued.
TEST(AnalyticsSettings, TheSettingsRecordDecidesWhetherEventsAreQueued) {
    struct Case {
        const char* prefs;  // the preference file before the start; nullptr: none
        bool queued;
    };
    const Case cases[] = {
        {nullptr, true},
        {R"({"settings":"{\"analytics\":true,\"sound\":false}"})", true},
        {R"({"settings":"{\"analytics\":\"no\"}"})", true},
        {R"({"settings":"not json"})", true},
        {R"({"settings":"{\"sound\":true,\"analytics\":false}"})", false},
    };
    for (const Case& c : cases) {
        const fs::path dir =
            fs::temp_directory_path() / ("vantrel-analytics-settings-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.prefs) std::ofstream(dir / "prefs.json") << c.prefs;
        {
            Vantrel::Driver::DriverOptions options;
            options.headless = true;
            options.dataDir = dir.string();
            Vantrel::Driver::HeadlessDriver driver(options);
            std::string error;
            ASSERT_TRUE(driver.Start(error)) << error;
            EXPECT_EQ(driver.Analytics().RecentEvents().size(), 1u)
                << c.prefs;  // level_start, seen either way
            EXPECT_EQ(driver.Analytics().QueuedCount(), c.queued ? 1u : 0u)
                << (c.prefs ? c.prefs : "no prefs");
            EXPECT_EQ(driver.Analytics().SendingEnabled(), c.queued);
            if (c.queued) {
                // The settings panel's switch: off deletes what waits, on queues again.
                Vantrel::PlayerSettings::Change([](Vantrel::PlayerSettings& s) { s.Analytics = false; });
                EXPECT_EQ(driver.Analytics().QueuedCount(), 0u);
                Vantrel::PlayerSettings::Change([](Vantrel::PlayerSettings& s) { s.Analytics = true; });
                EXPECT_TRUE(driver.Analytics().SendingEnabled());
            }
        }
        fs::remove_all(dir);
    }
}

}  // namespace
