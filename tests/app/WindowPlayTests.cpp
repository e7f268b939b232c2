// The real game in a window, played as a player does: mouse events go through SDL's own event queue
// into the window app, which drives the game scene the `vantrel` command plays; its feedback players
// sound through the window's audio device, and a window that loses focus stops the game.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>
#include <filesystem>

#include "app/HeadlessDriver.h"
#include "core/GameState.h"
#include "game/Game.h"
#include "platform/app/WindowApp.h"
#include "platform/audio/FeedbackPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/time/Time.h"

using namespace Platform;
using Vantrel::GameState;
namespace fs = std::filesystem;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

class WindowPlay : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("vantrel-window-play-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        Vantrel::Driver::DriverOptions options;
        options.headless = true;  // the game run of the command line; the window draws and feeds it
        options.dataDir = _dir.string();
        driver = std::make_unique<Vantrel::Driver::HeadlessDriver>(options);
        app = std::make_unique<WindowApp>();
        WindowApp::Options window;
        window.Hidden = true;
        window.HighDpi = false;
        window.Samples = 1;
        window.Haptics = false;
        // Drawing every frame under a software renderer only slows the test; the end draws once.
        window.DrawEveryFrame = false;
        if (!app->Open(window)) GTEST_SKIP() << "no GL ES context: " << app->ErrorMessage();
        std::string error;
        ASSERT_TRUE(driver->Start(error)) << error;
        app->AttachEngine(*Engine::Current());
    }
    void TearDown() override {
        app.reset();
        driver.reset();
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    void Push(Uint32 type, glm::ivec2 at) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
            e.motion.x = at.x;
            e.motion.y = at.y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = at.x;
            e.button.y = at.y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void PushWindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Frames with the highest number of sounds playing at once among them.
    int Frames(int n) {
        int loudest = 0;
        for (int i = 0; i < n; ++i) {
            app->Step(FRAME);
            loudest = std::max(loudest, app->Audio().PlayingCount());
        }
        return loudest;
    }
    void Click(glm::ivec2 at) {
        Push(SDL_MOUSEBUTTONDOWN, at);
        Frames(2);
        Push(SDL_MOUSEBUTTONUP, at);
        Frames(2);
    }
    // A mouse drag in window coordinates, one motion event a frame.
    int Drag(glm::ivec2 from, glm::ivec2 to, int steps = 8) {
        Push(SDL_MOUSEBUTTONDOWN, from);
        int loudest = Frames(1);
        for (int i = 1; i <= steps; ++i) {
            Push(SDL_MOUSEMOTION, from + (to - from) * i / steps);
            loudest = std::max(loudest, Frames(1));
        }
        Push(SDL_MOUSEBUTTONUP, to);
        return std::max(loudest, Frames(1));
    }
    Vantrel::Game& Game() { return *driver->GetGame(); }

    std::unique_ptr<Vantrel::Driver::HeadlessDriver> driver;
    std::unique_ptr<WindowApp> app;

private:
    fs::path _dir;
};

TEST_F(WindowPlay, AMouseDragWinsTheFirstLevelWithSound) {
    ASSERT_EQ(Game().State(), GameState::WaitingForStart);
    EXPECT_EQ(FeedbackPlayer::GetAudioDevice(), &app->Audio()) << "feedback players sound through the window";
    Click({270, 600});
    ASSERT_EQ(Game().State(), GameState::Playing);
    Frames(60);  // the character lands before it can be moved, as a player sees

    const int loudest = Drag({150, 600}, {420, 610});
    const int later = Frames(90);
    EXPECT_EQ(Game().State(), GameState::ShowingWinResult);
    // ALSOFT_DRIVERS=null gives a device that plays into nothing; without any device there is nothing to
    // hear.
    if (!app->Audio().IsSilent()) {
        EXPECT_GT(std::max(loudest, later), 0) << "no sound for the swipe, the break or the win";
    }
    app->Draw();
    EXPECT_GT(app->Stats().DrawCalls, 0) << "the window draws the game";
}

TEST_F(WindowPlay, LosingFocusStopsTheGameUntilItReturns) {
    Click({270, 600});
    ASSERT_EQ(Game().State(), GameState::Playing);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frames(1);
    ASSERT_TRUE(app->Paused());
    // Stepped frames run whatever the window says; real ones are what a player gets.
    const float before = Time::TimeSinceStart();
    for (int i = 0; i < 5; ++i) app->Frame();
    EXPECT_EQ(Time::TimeSinceStart(), before);
    EXPECT_TRUE(app->Audio().IsMuted());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    for (int i = 0; i < 3; ++i) app->Frame();
    EXPECT_FALSE(app->Paused());
    EXPECT_GT(Time::TimeSinceStart(), before);
}

}  // namespace
