#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/analytics/FileAnalyticsClient.h"
#include "platform/log/Log.h"
#include "platform/social/SocialSdk.h"
#include "platform/time/Time.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantrel-analytics-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
};

TEST_F(AnalyticsTest, EventIsOneJsonLineWithParamsInReportedOrder) {
    struct Case {
        AnalyticsEvent event;
        std::string line;
    };
    const Case cases[] = {
        {{"level_finish", {{"level_number", 12}, {"result", "win"}}},
         R"({"name":"level_finish","params":{"level_number":12,"result":"win"}})"},
        {{"zeta_first", {{"z", true}, {"a", 0.1f}, {"m", -3}}},
         R"({"name":"zeta_first","params":{"z":true,"a":0.1,"m":-3}})"},
        {{"no_params", {}}, R"({"name":"no_params","params":{}})"},
        {{"odd", {{"nan", std::nanf("")}, {"text", "a\"b\nc\xff"}, {"k", 1}, {"k", 2}}},
         "{\"name\":\"odd\",\"params\":{\"nan\":null,\"text\":\"a\\\"b\\nc\xEF\xBF\xBD\",\"k\":2}}"},
    };
    for (const Case& c : cases) EXPECT_EQ(AnalyticsEventToJsonLine(c.event), c.line);
}

TEST_F(AnalyticsTest, SendAppendsTheBufferedEventsToTheFile) {
    FileAnalyticsClient client(dir);
    client.Report("level_start", {{"level_number", 1}});
    EXPECT_FALSE(fs::exists(client.FilePath()));  // buffered until asked to send
    client.SendBuffered();
    client.Report("level_finish", {{"level_number", 1}, {"result", "lose"}});
    client.Report("level_start", {{"level_number", 1}});
    client.SendBuffered();
    client.SendBuffered();  // nothing new: nothing written

    EXPECT_EQ(client.FilePath(), dir / "analytics.jsonl");
    EXPECT_EQ(ReadAll(client.FilePath()),
              "{\"name\":\"level_start\",\"params\":{\"level_number\":1}}\n"
              "{\"name\":\"level_finish\",\"params\":{\"level_number\":1,\"result\":\"lose\"}}\n"
              "{\"name\":\"level_start\",\"params\":{\"level_number\":1}}\n");
    ASSERT_EQ(client.Events().size(), 3u);
    EXPECT_EQ(client.Events()[1].Params[1].Key, "result");
    EXPECT_EQ(client.BufferedCount(), 0u);
}

TEST_F(AnalyticsTest, WriteFailureIsOneErrorLineAndTheEventsWaitForTheNextSend) {
    // A plain file where the directory should be: nothing can be written below it.
    fs::create_directories(dir);
    const fs::path blocked = dir / "blocked";
    std::ofstream(blocked) << "x";
    FileAnalyticsClient client(blocked);
    LogCapture log;
    client.Report("level_start", {{"level_number", 4}});
    client.SendBuffered();
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(client.BufferedCount(), 1u);
    EXPECT_EQ(client.FailedSends(), 1);
    EXPECT_EQ(client.Events().size(), 1u);

    client.SetDirectory(dir / "ok");
    client.SendBuffered();
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(ReadAll(dir / "ok" / "analytics.jsonl"),
              "{\"name\":\"level_start\",\"params\":{\"level_number\":4}}\n");
}

TEST_F(AnalyticsTest, EventWithoutANameIsRefused) {
    FileAnalyticsClient client(dir);
    LogCapture log;
    client.Report("", {{"x", 1}});
    EXPECT_TRUE(log.HasError("without a name"));
    EXPECT_TRUE(client.Events().empty());
}

TEST_F(AnalyticsTest, UnsentEventsAreWrittenWhenTheClientCloses) {
    {
        FileAnalyticsClient client(dir);
        client.Report("level_start", {{"level_number", 2}});
    }
    EXPECT_EQ(ReadAll(dir / "analytics.jsonl"),
              "{\"name\":\"level_start\",\"params\":{\"level_number\":2}}\n");
}

TEST(SocialSdkTest, LocalBackendInitialisesAtOnceAndCountsActivations) {
    LocalSocialSdk sdk;
    bool sawInitialized = false;
    std::vector<bool> shown;
    sdk.Initialize([&] { sawInitialized = sdk.IsInitialized(); },
                   [&](bool isShown) { shown.push_back(isShown); });
    EXPECT_TRUE(sawInitialized);  // the completion ran inside Initialize, with the final state
    sdk.ActivateApp();
    sdk.ActivateApp();
    EXPECT_EQ(sdk.ActivationCount(), 2);
    sdk.ShowGame(false);
    sdk.ShowGame(true);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST(SocialSdkTest, FailedInitialisationStillCompletes) {
    LocalSocialSdk sdk;
    sdk.SetFailInitialize(true);
    int completions = 0;
    sdk.Initialize([&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(sdk.IsInitialized());
    sdk.ShowGame(true);  // no hide callback given: nothing to call

    SocialSdk::SetCurrent(&sdk);
    EXPECT_EQ(&SocialSdk::Current(), &sdk);
    SocialSdk::SetCurrent(nullptr);
    EXPECT_NE(&SocialSdk::Current(), &sdk);
}

}  // namespace
