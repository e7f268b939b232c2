/*
 * Feeds hand-filled SDL events to TranslateSdlEvent, together with a pixel scale and a window
 * size, and checks the window event that comes back. An empty result means the event is dropped.
 */
#include <gtest/gtest.h>

#include "platform/window/SdlEvents.h"

using namespace Platform;

namespace {

TEST(SdlEvents, MouseIsScaledToPixelsAndTouchEmulationIsDropped) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 50;
    auto out = TranslateSdlEvent(e, {2.0f, 2.0f}, {0, 0});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Type, WindowEventType::PointerDown);
    EXPECT_EQ(out->Position, glm::vec2(200, 100));
    EXPECT_EQ(out->Button, 1);

    // SDL marks mouse events it makes up from touches with this id. Fingers already arrive as
    // events of their own, so letting these through would report one touch twice.
    e.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(TranslateSdlEvent(e, {1, 1}, {0, 0}));
    e.type = SDL_MOUSEMOTION;
    e.motion.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(TranslateSdlEvent(e, {1, 1}, {0, 0}));
}

TEST(SdlEvents, FingersKeepIdAndNormalisedPosition) {
    SDL_Event e{};
    e.type = SDL_FINGERMOTION;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    // The scale of 3 must have no effect, because finger positions stay fractions of the window
    // and not pixels.
    auto out = TranslateSdlEvent(e, {3, 3}, {0, 0});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Type, WindowEventType::FingerMove);
    EXPECT_EQ(out->FingerId, 7);
    EXPECT_EQ(out->Position, glm::vec2(0.25f, 0.75f));
}

TEST(SdlEvents, KeysAndWindowChanges) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    e.key.repeat = 1;
    auto key = TranslateSdlEvent(e, {1, 1}, {0, 0});
    ASSERT_TRUE(key);
    EXPECT_EQ(key->Key, "Space");
    EXPECT_TRUE(key->Repeat);

    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // The event itself carries no size here, so the expected 1080 x 1920 can come from the third
    // argument alone.
    auto resized = TranslateSdlEvent(e, {1, 1}, {1080, 1920});
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->Type, WindowEventType::Resized);
    EXPECT_EQ(resized->Size, glm::ivec2(1080, 1920));
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_EQ(TranslateSdlEvent(e, {1, 1}, {0, 0})->Type, WindowEventType::FocusLost);
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    EXPECT_EQ(TranslateSdlEvent(e, {1, 1}, {0, 0})->Type, WindowEventType::Minimised);
    e.window.event = SDL_WINDOWEVENT_MOVED;
    EXPECT_FALSE(TranslateSdlEvent(e, {1, 1}, {0, 0}));
}

}  // namespace
