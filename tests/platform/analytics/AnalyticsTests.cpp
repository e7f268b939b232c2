#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"
#include "platform/social/SocialSdk.h"

using namespace Platform;

namespace {

TEST(AnalyticsTest, EventIsOneJsonLineWithParamsInReportedOrder) {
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
