/*
 * Starts the game under different consent settings and checks whether the card appears and what
 * analytics keeps before and after the answer. Each case gets its own empty data directory, which
 * decides what the game remembers. Where the card was shown, a second driver starts on the same
 * directory to prove that the answer was stored, so the first has to be destroyed before it.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/HeadlessDriver.h"
#include "core/config/GameConfig.h"
#include "game/ConsentCard.h"
#include "game/PlayerSettings.h"
#include "platform/analytics/AnalyticsIdentity.h"
#include "platform/analytics/TrackerClient.h"
#include "platform/storage/PreferenceStore.h"
#include "presentation/ui/GamePanels.h"
#include "support/GameRun.h"

namespace fs = std::filesystem;
using PresentationTests::GameRun;

namespace {

// An address nothing listens on (a port the system just gave out and took back): sending fails at once.
std::string DeadCollector() {
    // The port is left at 0, so bind picks a free one and getsockname reads it back. The socket is
    // closed without ever listening, so a connection to that port is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order and has to be turned round before it is printed.
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

// The card shows only where it has something to ask: the game set to ask, a collector named, a player
// to see it and no answer yet. Its answer decides whether what happened meanwhile is queued, and is
// kept, so it is never asked again.
TEST(Consent, TheCardAsksOnceBeforeAnythingIsQueued) {
    // Answer is set in just those cases where Card is true, which is what makes it right to
    // dereference it under that condition below.
    struct Case {
        const char* Name;
        const char* Consent;
        bool Collector, Player, AnsweredBefore;
        bool Card;
        std::optional<bool> Answer;  // pressed on the card
        std::size_t Queued;          // after the answer
    };
    // A missing card does not mean that nothing is queued: with no collector or no player the
    // first event is queued without asking, while "off" queues nothing and does not ask either.
    const Case cases[] = {
        {"AskedYes", "ask", true, true, false, true, true, 1},
        {"AskedNo", "ask", true, true, false, true, false, 0},
        {"AnsweredBefore", "ask", true, true, true, false, std::nullopt, 1},
        {"NoCollector", "ask", false, true, false, false, std::nullopt, 1},
        {"Headless", "ask", true, false, false, false, std::nullopt, 1},
        {"On", "on", true, true, false, false, std::nullopt, 1},
        {"Off", "off", true, true, false, false, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The process id keeps test programs running at the same time out of each other's
        // directories.
        const fs::path dir = fs::temp_directory_path() / ("vantrel-consent-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Written before the driver starts, as the answer has to be there when the game decides
        // about the card. The settings are JSON held as a string inside JSON, hence the escaped
        // quotes.
        if (c.AnsweredBefore)
            std::ofstream(dir / "prefs.json")
                << R"({"settings":"{\"analytics\":true,\"analyticsAnswered\":true}"})";
        {
            Vantrel::Driver::DriverOptions options;
            options.headless = true;
            options.dataDir = dir.string();
            options.playerPresent = c.Player;
            if (c.Collector) options.collector = DeadCollector();
            // Sets the consent mode for this start in code, so each case can have its own without
            // a config file.
            options.configure = [&](Vantrel::Configs::GameConfig& config) {
                config.AnalyticsConsent = c.Consent;
            };
            Vantrel::Driver::HeadlessDriver driver(options);
            std::string error;
            ASSERT_TRUE(driver.Start(error)) << error;
            // Gives the game half a second to reach its first level and open the card before
            // either is looked at.
            driver.StepSeconds(0.5f);
            auto& analytics = driver.Analytics();
            auto* card = GameRun::Find<Vantrel::ConsentCard>();
            ASSERT_NE(card, nullptr);
            auto* panel = driver.GetGame()->Ui()->Get<Pellomar::UI::Panels::ConsentPanel>();
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->IsOpened(), c.Card);
            EXPECT_EQ(analytics.AwaitingConsent(), c.Card);
            if (c.Card) {
                // The first level has started by now, yet it has left no trace: no queued event,
                // no log file and no stored identity.
                EXPECT_EQ(analytics.QueuedCount(), 0u) << "nothing is queued before the answer";
                EXPECT_FALSE(fs::exists(analytics.LogPath()));
                EXPECT_FALSE(Platform::PreferenceStore::Current().HasKey(Platform::AnalyticsIdentity::KEY));
                auto* button =
                    GameRun::FindNamed<Platform::Button>(*c.Answer ? "ConsentYesButton" : "ConsentNoButton");
                ASSERT_NE(button, nullptr);
                // The answer also settles the event held back until now: after yes the earlier
                // level_start is queued, after no it is dropped.
                button->Press();
                driver.StepSeconds(0.5f);
                EXPECT_FALSE(panel->IsOpened());
                EXPECT_TRUE(Vantrel::PlayerSettings::Current().AnalyticsAnswered);
            }
            EXPECT_FALSE(analytics.AwaitingConsent());
            EXPECT_EQ(analytics.QueuedCount(), c.Queued) << "the first level_start";
            // The log file and the identity exist exactly when something was queued, so a refusal
            // leaves neither behind.
            EXPECT_EQ(fs::exists(analytics.LogPath()), c.Queued > 0);
            EXPECT_EQ(Platform::PreferenceStore::Current().HasKey(Platform::AnalyticsIdentity::KEY),
                      c.Queued > 0);
        }
        if (c.Card) {
            // The next start has its answer.
            Vantrel::Driver::DriverOptions options;
            options.headless = true;
            options.dataDir = dir.string();
            options.playerPresent = true;
            // A player and a collector are given again, so neither can be the reason if the game
            // does not wait for an answer this time.
            options.collector = DeadCollector();
            Vantrel::Driver::HeadlessDriver driver(options);
            std::string error;
            ASSERT_TRUE(driver.Start(error)) << error;
            EXPECT_FALSE(driver.Analytics().AwaitingConsent());
            // A yes from the first run leaves sending on, and a no keeps it off, with no button
            // pressed in this run.
            EXPECT_EQ(driver.Analytics().SendingEnabled(), *c.Answer);
        }
        fs::remove_all(dir);
    }
}

}  // namespace
