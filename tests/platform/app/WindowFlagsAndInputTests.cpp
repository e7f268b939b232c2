// Window flags and the translation of window events into the input state, with no window open.
#include <gtest/gtest.h>

#include "platform/app/WindowApp.h"
#include "platform/app/WindowInputBackend.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/time/Time.h"
#include "platform/ui/Screen.h"

using namespace Platform;

namespace {

// The parser edits the argument list in place: it takes out its own flags with their values and
// keeps the others in order. Without flags the options stay at 540 by 960, windowed.
TEST(WindowFlags, TakeTheirOwnArgumentsAndLeaveTheRest) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool ok;
        glm::ivec2 size;
        bool fullscreen;
        std::vector<std::string> rest;
    };
    const Case cases[] = {
        {"none", {"--level", "a.level"}, true, {540, 960}, false, {"--level", "a.level"}},
        {"size", {"--window", "720x1280", "--json"}, true, {720, 1280}, false, {"--json"}},
        {"fullscreen between others",
         {"--script", "R", "--fullscreen", "x"},
         true,
         {540, 960},
         true,
         {"--script", "R", "x"}},
        {"missing value", {"--window"}, false, {540, 960}, false, {}},
        {"not a size", {"--window", "big"}, false, {540, 960}, false, {}},
        {"trailing junk", {"--window", "540x960px"}, false, {540, 960}, false, {}},
        {"too small", {"--window", "10x10"}, false, {540, 960}, false, {}},
        {"negative", {"--window", "-540x960"}, false, {540, 960}, false, {}},
    };
    for (const Case& c : cases) {
        // A copy, because the parser removes what it consumes and the table is const.
        std::vector<std::string> args = c.args;
        WindowApp::Options options;
        std::string error;
        EXPECT_EQ(ParseWindowFlags(args, options, error), c.ok) << c.name;
        // The error text is empty exactly when parsing succeeds.
        EXPECT_EQ(error.empty(), c.ok) << c.name << ": " << error;
        // After a failure neither the options nor the remaining arguments are checked, so the
        // table's values for them carry no meaning.
        if (!c.ok) continue;
        EXPECT_EQ(options.Size, c.size) << c.name;
        EXPECT_EQ(options.Fullscreen, c.fullscreen) << c.name;
        EXPECT_EQ(args, c.rest) << c.name;
    }
}

// Positions are pixels measured from the top left. Button 1 is the left button in window events,
// which the input state numbers 0.
WindowEvent Pointer(WindowEventType type, glm::vec2 topLeft, int button = 1) {
    WindowEvent e;
    e.Type = type;
    e.Position = topLeft;
    e.Button = button;
    return e;
}

// Finger positions are fractions of the screen from 0 to 1, again from the top left, unlike the
// pixel positions of the mouse.
WindowEvent FingerEvent(WindowEventType type, std::int64_t id, glm::vec2 normalised) {
    WindowEvent e;
    e.Type = type;
    e.FingerId = id;
    e.Position = normalised;
    return e;
}

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Screen::Reset();
        // The height of 200 makes the vertical flip easy to follow: a window y of 20 becomes 180
        // in the input state.
        backend.SetScreen({100, 200}, 120.0f);
        InputSystem::For(engine).AddBackend(&backend);
    }
    // The input system was given a bare pointer to the backend. Members are destroyed in reverse
    // order, so the backend goes before the engine and has to be unregistered first.
    void TearDown() override {
        InputSystem::For(engine).RemoveBackend(&backend);
        Screen::Reset();
    }
    void Frame() { engine.Frame(1.0f / 60.0f); }
    const InputState& State() { return InputSystem::For(engine).State(); }

    Engine engine;
    WindowInputBackend backend;
};

TEST_F(WindowInputTest, ScreenIsOneSourceForScreenAndInputState) {
    EXPECT_EQ(Screen::Width(), 100);
    EXPECT_EQ(Screen::Height(), 200);
    EXPECT_FLOAT_EQ(Screen::Dpi(), 120.0f);
    Frame();
    EXPECT_EQ(State().ScreenWidth(), 100);
    EXPECT_EQ(State().ScreenHeight(), 200);

    WindowEvent resized;
    resized.Type = WindowEventType::Resized;
    resized.Size = {300, 400};
    // Screen follows the event at once, while the input state is checked after the next frame. The
    // event carries no density, so 120 has to survive the resize.
    backend.Feed(resized);
    EXPECT_EQ(Screen::Size(), glm::vec2(300, 400));
    Frame();
    EXPECT_EQ(State().ScreenHeight(), 400);
    EXPECT_FLOAT_EQ(State().ScreenDpi(), 120.0f);
}

TEST_F(WindowInputTest, MouseIsThePointerInBottomLeftPixels) {
    // Events are only queued by Feed; the frame applies both, and the state then shows the press
    // at the flipped position, 200 - 20 = 180.
    backend.Feed(Pointer(WindowEventType::PointerMove, {10, 20}));
    backend.Feed(Pointer(WindowEventType::PointerDown, {10, 20}));
    Frame();
    EXPECT_TRUE(State().PointerDown());
    EXPECT_EQ(State().PointerPosition(), glm::vec2(10, 180));
    EXPECT_TRUE(State().MouseButton(0));

    backend.Feed(Pointer(WindowEventType::PointerMove, {40, 50}));
    Frame();
    EXPECT_TRUE(State().PointerHeld());
    EXPECT_EQ(State().PointerPosition(), glm::vec2(40, 150));

    backend.Feed(Pointer(WindowEventType::PointerUp, {40, 50}));
    Frame();
    EXPECT_TRUE(State().PointerUp());
    EXPECT_FALSE(State().PointerHeld());
}

TEST_F(WindowInputTest, MouseButtonsMapToTheStateNumbering) {
    // Window numbering 1, 2, 3 for left, middle, right becomes 0, 2, 1 in the state.
    backend.Feed(Pointer(WindowEventType::PointerDown, {0, 0}, 3));
    backend.Feed(Pointer(WindowEventType::PointerDown, {0, 0}, 2));
    backend.Feed(Pointer(WindowEventType::PointerDown, {0, 0}, 7));  // extra buttons are not tracked
    Frame();
    EXPECT_TRUE(State().MouseButton(1));  // right
    EXPECT_TRUE(State().MouseButton(2));  // middle
    EXPECT_FALSE(State().MouseButton(0));
    EXPECT_FALSE(State().PointerHeld());  // only the left button is the pointer
}

TEST_F(WindowInputTest, AClickWithinOneFrameStillPressesThenReleases) {
    // A press and its release may not share a frame, or the press would go unseen. The queue keeps
    // its order, so the later touch waits too: frame one shows the mouse press, frame two the
    // release and the touch's start, frame three the touch's end.
    backend.Feed(Pointer(WindowEventType::PointerDown, {50, 100}));
    backend.Feed(Pointer(WindowEventType::PointerUp, {50, 100}));
    backend.Feed(FingerEvent(WindowEventType::FingerDown, 5, {0.5f, 0.5f}));
    backend.Feed(FingerEvent(WindowEventType::FingerUp, 5, {0.5f, 0.5f}));
    Frame();
    EXPECT_TRUE(State().PointerDown());
    EXPECT_TRUE(State().Touches().empty());  // the touch waits behind the mouse release
    Frame();
    EXPECT_TRUE(State().PointerUp());
    ASSERT_EQ(State().Touches().size(), 1u);
    EXPECT_EQ(State().Touches()[0].Phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(State().Touches().size(), 1u);
    EXPECT_EQ(State().Touches()[0].Phase, TouchPhase::Ended);
}

TEST_F(WindowInputTest, FingersGetSmallIdsAndNormalisedPositionsBecomePixels) {
    // Raw finger ids may be huge or negative, so each new finger gets the lowest free small
    // number.
    backend.Feed(FingerEvent(WindowEventType::FingerDown, 987654321012LL, {0.25f, 0.25f}));
    backend.Feed(FingerEvent(WindowEventType::FingerDown, -3, {0.5f, 1.0f}));
    Frame();
    ASSERT_NE(State().FindTouch(0), nullptr);
    ASSERT_NE(State().FindTouch(1), nullptr);
    // x is 0.25 * 100 = 25 and y is (1 - 0.25) * 200 = 150. The bottom edge, 1.0, becomes 0.
    EXPECT_EQ(State().FindTouch(0)->Position, glm::vec2(25, 150));
    EXPECT_EQ(State().FindTouch(1)->Position, glm::vec2(50, 0));
    // With no mouse event fed, the first finger also acts as the pointer.
    EXPECT_TRUE(State().PointerDown());
    EXPECT_EQ(State().PointerPosition(), glm::vec2(25, 150));

    backend.Feed(FingerEvent(WindowEventType::FingerUp, 987654321012LL, {0.25f, 0.25f}));
    backend.Feed(FingerEvent(WindowEventType::FingerMove, 42, {0.9f, 0.9f}));  // never went down
    // The first frame reports the lifted finger as ended and the second drops it, which frees
    // number 0.
    Frame();
    Frame();
    backend.Feed(FingerEvent(WindowEventType::FingerDown, 77, {0.1f, 0.1f}));
    Frame();
    // Two touches remain, the second finger and the new one, so the move of the unknown finger 42
    // created none.
    EXPECT_EQ(State().Touches().size(), 2u);
    ASSERT_NE(State().FindTouch(0), nullptr);  // the freed number comes back
    EXPECT_EQ(State().FindTouch(0)->Position, glm::vec2(10, 180));
    EXPECT_EQ(State().FindTouch(1)->Position, glm::vec2(50, 0));
}

TEST_F(WindowInputTest, ReleaseAllLiftsFingersAndButtonsAndDropsQueuedEvents) {
    backend.Feed(FingerEvent(WindowEventType::FingerDown, 1, {0.5f, 0.5f}));
    backend.Feed(Pointer(WindowEventType::PointerDown, {1, 1}, 3));
    Frame();
    // Still queued when ReleaseAll runs, and must not be applied afterwards.
    backend.Feed(FingerEvent(WindowEventType::FingerMove, 1, {0.6f, 0.6f}));
    backend.ReleaseAll();
    Frame();
    ASSERT_EQ(State().Touches().size(), 1u);
    // Canceled rather than Ended lets a listener tell a forced release from a lifted finger. It
    // lasts one frame, then the touch is gone.
    EXPECT_EQ(State().Touches()[0].Phase, TouchPhase::Canceled);
    EXPECT_FALSE(State().MouseButton(1));
    Frame();
    EXPECT_TRUE(State().Touches().empty());
}

TEST_F(WindowInputTest, KeysPassByNameAndRepeatsAreNotNewPresses) {
    WindowEvent down;
    down.Type = WindowEventType::KeyDown;
    down.Key = "Space";
    backend.Feed(down);
    Frame();
    // Key names are compared without regard to case: the event said "Space".
    EXPECT_TRUE(State().KeyPressed("space"));
    WindowEvent repeat = down;
    // A repeat keeps the key held but must not count as a second press.
    repeat.Repeat = true;
    backend.Feed(repeat);
    Frame();
    EXPECT_FALSE(State().KeyPressed("Space"));
    EXPECT_TRUE(State().Key("Space"));
    WindowEvent up = down;
    up.Type = WindowEventType::KeyUp;
    backend.Feed(up);
    Frame();
    EXPECT_TRUE(State().KeyReleased("Space"));
}

}  // namespace
