// The swipe detectors and GameInput on a scene built in code: four detectors (one per direction),
// a scripted finger, and the one-swipe control scheme injected through the configuration. The
// finger-hold scheme needs a real field mover and is played through the game (GameSwipeTests).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/config/GameConfig.h"
#include "input/FingerSwipeWithoutFingerUpWaiting.h"
#include "input/GameInput.h"
#include "platform/assets/JsonFieldReader.h"
#include "platform/di/Container.h"
#include "platform/engine/Engine.h"
#include "platform/gestures/FingerSelectable.h"
#include "platform/gestures/Gestures.h"
#include "platform/input/ScriptedInput.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

using Platform::Gestures;
using Vantrel::Objects::Direction;
using Vantrel::Objects::FingerSwipeWithoutFingerUpWaiting;
using Vantrel::Objects::GameInput;

namespace {

// The middle of the 540 by 960 screen that SetUp declares.
constexpr glm::vec2 CENTRE{270.0f, 480.0f};

// Runs detectors frame by frame without a game. A test scripts a finger, Frame advances the script
// and the engine, and each detector that fires adds its name to swipes. The gesture state, the
// first-swipe flag, the log sink and GameInput::OnSwipe are static, so SetUp and TearDown bring
// them back to a known state around each case.
class SwipeDetectors : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Time::Reset();
        // The detectors' game and mover have no binding here; only the configuration matters.
        Platform::Log::SetSink([](Platform::LogLevel, std::string_view) {});
        Gestures::Reset();
        Gestures::Install(engine);
        // 200 dpi is the reference: one pixel is one scaled pixel, so the threshold is 50 pixels.
        script.SetScreen(540, 960, 200.0f);
        config->IsFingerHoldControlScheme = false;
        container.Bind<Vantrel::Configs::GameConfig>().FromInstance(config);
        FingerSwipeWithoutFingerUpWaiting::SetIsFirstSwipeAfterFingerDown(false);
        Frame();
    }
    void TearDown() override {
        GameInput::OnSwipe.Unsubscribe(Platform::EventKey(this));
        // Members are destroyed in reverse order, which would leave the engine until last.
        // Emptying the scene now removes the detectors, whose handlers capture this fixture, while
        // swipes still exists.
        engine.ResetScene();
        Gestures::Reset();
        Platform::Log::SetSink({});
    }

    void Frame() {
        script.NextFrame();
        engine.Frame(1.0f / 60.0f);
    }

    // The four detectors the game scene has: headings 0 up, 90 right, 180 down, 270 left.
    void AddDetectors(float arc = 90.0f, Platform::SceneObject* parent = nullptr) {
        const std::pair<const char*, float> directions[] = {
            {"Left", 270}, {"Right", 90}, {"Top", 0}, {"Bottom", 180}};
        for (const auto& [name, angle] : directions) {
            auto object = Platform::SceneObject::Create(name);
            auto& d = object->AddComponent<FingerSwipeWithoutFingerUpWaiting>();
            d.SetRequiredAngle(angle);
            d.SetRequiredArc(arc);
            // Injected before the object joins the scene, so the detector has its configuration
            // from its first frame there.
            container.Inject(d);
            // The init-capture gives the handler its own string; a plain capture of a structured
            // binding is not allowed in C++17.
            d.OnSwipeFinger.Subscribe(
                Platform::EventKey(this), [this, name = std::string(name)](Platform::Finger&) {
                    swipes.push_back(
                        name + (FingerSwipeWithoutFingerUpWaiting::IsFirstSwipeAfterFingerDown() ? "*" : ""));
                });
            engine.GetScene().Add(object, parent);
            // Plain pointers to components that belong to the scene; they are valid only until
            // TearDown resets it.
            detectors.push_back(&d);
        }
    }

    // Takes an absolute screen position, not an offset, and runs one frame so that each position
    // is judged on its own.
    void Move(int finger, glm::vec2 to) {
        script.FingerMove(finger, to);
        Frame();
    }

    Platform::Engine engine;
    Platform::ScriptedInput script{engine};
    Platform::Container container;
    std::shared_ptr<Vantrel::Configs::GameConfig> config = std::make_shared<Vantrel::Configs::GameConfig>();
    std::vector<FingerSwipeWithoutFingerUpWaiting*> detectors;
    // Detector names in firing order; "*" marks a swipe that saw the first-swipe flag set.
    std::vector<std::string> swipes;
};

}  // namespace

// The detector is built outside a scene and without injection, so these are the values it has
// before anything configures it.
TEST_F(SwipeDetectors, ConstructionDefaultsIgnoreOnlyFingersThatStartedOverTheUi) {
    FingerSwipeWithoutFingerUpWaiting d;
    EXPECT_TRUE(d.IgnoreStartedOverGui);
    EXPECT_FALSE(d.IgnoreIsOverGui);
    EXPECT_EQ(d.CurrentFinger(), nullptr);
}

TEST_F(SwipeDetectors, OneSwipeSchemeJudgesAFingerOnceAtTheThresholdThenStopsFollowingIt) {
    AddDetectors();
    script.FingerDown(0, CENTRE);
    Frame();
    Move(0, CENTRE + glm::vec2(50, 0));
    EXPECT_TRUE(swipes.empty()) << "a stroke of exactly the threshold does not fire";
    // This is 51 pixels from the starting point, not 50 + 51, so a single pixel past the threshold
    // is what makes it fire.
    Move(0, CENTRE + glm::vec2(51, 0));
    EXPECT_EQ(swipes, (std::vector<std::string>{"Right*"}));
    // All four detectors let go of the finger, not just the one that fired; otherwise the long
    // strokes below could trigger another direction.
    for (auto* d : detectors) EXPECT_EQ(d->CurrentFinger(), nullptr) << d->GetObject().Name();

    Move(0, CENTRE + glm::vec2(51, 300));
    Move(0, CENTRE + glm::vec2(-300, 300));
    EXPECT_EQ(swipes.size(), 1u) << "the same finger swipes no more until it lifts";

    script.FingerUp(0);
    Frame();
    // The index is 0 again, but after the lift it counts as a new finger and may swipe once more.
    script.FingerDown(0, CENTRE);
    Frame();
    Move(0, CENTRE + glm::vec2(0, 80));
    EXPECT_EQ(swipes, (std::vector<std::string>{"Right*", "Top*"})) << "screen y grows upwards";
}

TEST_F(SwipeDetectors, OneSwipeSchemeDropsAFingerNoDetectorAcceptedUntilItLifts) {
    AddDetectors(30.0f);  // diagonal strokes fall between the narrow arcs
    script.FingerDown(0, CENTRE);
    Frame();
    // The stroke is about 85 pixels long, so it is judged, but it heads 45 degrees away from both
    // up and right and no detector accepts it.
    Move(0, CENTRE + glm::vec2(60, 60));
    EXPECT_TRUE(swipes.empty());
    // Seen from the start this heads about 79 degrees, only 11 off the right heading, so a new
    // finger would fire here. This one has already been judged.
    Move(0, CENTRE + glm::vec2(300, 60));
    EXPECT_TRUE(swipes.empty()) << "a later clean stroke of the same finger is not judged";
    script.FingerUp(0);
    Frame();
    script.FingerDown(0, CENTRE);
    Frame();
    Move(0, CENTRE + glm::vec2(-80, 0));
    EXPECT_EQ(swipes, (std::vector<std::string>{"Left*"}));
}

TEST_F(SwipeDetectors, FirstSwipeFlagIsSetByEveryFingerDownAndUp) {
    AddDetectors();
    EXPECT_FALSE(GameInput::IsFirstSwipeAfterFingerDown());
    script.FingerDown(0, CENTRE);
    Frame();
    EXPECT_TRUE(GameInput::IsFirstSwipeAfterFingerDown());
    // Cleared by hand, so that the next check can only pass if lifting the finger sets the flag
    // again.
    FingerSwipeWithoutFingerUpWaiting::SetIsFirstSwipeAfterFingerDown(false);
    script.FingerUp(0);
    Frame();
    EXPECT_TRUE(GameInput::IsFirstSwipeAfterFingerDown());

    // The flag is static, so an instance that is not in the scene is enough to clear it.
    GameInput input;
    input.OnLevelLoaded();
    EXPECT_FALSE(GameInput::IsFirstSwipeAfterFingerDown())
        << "a level load clears it until a finger goes down";
}

TEST_F(SwipeDetectors, ASecondFingerDownReplacesTheFirst) {
    AddDetectors();
    script.FingerDown(0, CENTRE);
    Frame();
    script.FingerDown(1, CENTRE + glm::vec2(0, -200));
    Frame();
    // Twice the threshold, yet nothing fires: every detector has moved on to the second finger.
    Move(0, CENTRE + glm::vec2(100, 0));
    EXPECT_TRUE(swipes.empty());
    // The second finger went down 200 pixels below the centre, so its own stroke is 100 pixels
    // downwards, measured from there.
    Move(1, CENTRE + glm::vec2(0, -300));
    EXPECT_EQ(swipes, (std::vector<std::string>{"Bottom*"}));
}

TEST_F(SwipeDetectors, FingersOverTheUiAreIgnoredAsConfigured) {
    // The UI covers the top 200 pixels of the screen (canvas y from the bottom).
    Gestures::SetPointerOverGuiTest([](glm::vec2 p) { return p.y > 760.0f; });
    // The strokes are 400 and 200 pixels long and vertical, well past the threshold, so only the
    // two ignore settings decide the outcome. The first pair starts above 760 and leaves the UI;
    // the second starts below and ends on it.
    struct Case {
        const char* name;
        bool ignoreStarted, ignoreIsOver;
        glm::vec2 from, to;
        bool fires;
    } cases[] = {
        {"started over the UI", true, false, {270, 900}, {270, 500}, false},
        {"started over the UI, not ignored", false, false, {270, 900}, {270, 500}, true},
        {"moved onto the UI, allowed by default", true, false, {270, 600}, {270, 800}, true},
        {"moved onto the UI, ignored", true, true, {270, 600}, {270, 800}, false},
    };
    AddDetectors();
    for (const Case& c : cases) {
        swipes.clear();
        for (auto* d : detectors) {
            d->IgnoreStartedOverGui = c.ignoreStarted;
            d->IgnoreIsOverGui = c.ignoreIsOver;
        }
        script.FingerDown(0, c.from);
        Frame();
        Move(0, c.to);
        // Lifting at the end of each case gives the next one a new finger, which this scheme needs
        // in order to fire again.
        script.FingerUp(0);
        Frame();
        EXPECT_EQ(swipes.size(), c.fires ? 1u : 0u) << c.name;
    }
}

TEST_F(SwipeDetectors, ARequiredSelectableFoundOnAnAncestorGatesTheSwipe) {
    auto& holder = engine.GetScene().CreateObject("Holder");
    auto& selectable = holder.AddComponent<Platform::FingerSelectable>();
    AddDetectors(90.0f, &holder);
    // The test never assigns this field; the detectors found the selectable on their parent object
    // by themselves.
    for (auto* d : detectors) ASSERT_EQ(d->RequiredSelectable.Get(), &selectable) << d->GetObject().Name();

    script.FingerDown(0, CENTRE);
    Frame();
    Move(0, CENTRE + glm::vec2(100, 0));
    EXPECT_TRUE(swipes.empty()) << "the finger does not hold the selectable";
    // Back to the start first, so that the stroke is zero when the selectable takes the finger and
    // only the next move can fire.
    Move(0, CENTRE);
    selectable.Select(Gestures::Fingers()[0]);
    // A stroke held back by the selectable does not use the finger up, unlike one that misses
    // every arc: the same finger still fires here without lifting.
    Move(0, CENTRE + glm::vec2(100, 0));
    EXPECT_EQ(swipes, (std::vector<std::string>{"Right*"}));
}

TEST_F(SwipeDetectors, GameInputTurnsEachDetectorsSwipeIntoItsDirection) {
    AddDetectors();
    auto object = Platform::SceneObject::Create("Input");
    auto& input = object->AddComponent<GameInput>();
    // Each field of GameInput is given as an object name in the scene, and the reader below turns
    // that name into the detector on the object.
    const Platform::Json fields{{"LeftSwipeHandler", "Left"},
                                {"RightSwipeHandler", "Right"},
                                {"TopSwipeHandler", "Top"},
                                {"BottomSwipeHandler", "Bottom"}};
    Platform::JsonFieldReader reader(fields, "test", [this](const std::string& path) -> Platform::Object* {
        auto* o = engine.GetScene().Find(path);
        // A name that is not in the scene resolves to null instead of being dereferenced.
        return o ? o->GetComponent<FingerSwipeWithoutFingerUpWaiting>() : nullptr;
    });
    input.Reflect(reader);
    ASSERT_TRUE(reader.Ok());
    // Added only after Reflect has filled in the handlers, so GameInput enters the scene with its
    // four detectors known.
    engine.GetScene().Add(object);
    std::vector<Direction> seen;
    // The event is static and seen is a local. TearDown removes the handler under the same key,
    // and no swipe is played between the end of this body and that point.
    GameInput::OnSwipe.Subscribe(Platform::EventKey(this), [&](Direction d) { seen.push_back(d); });

    // Swipes reach OnSwipe whatever the game state (there is no game here at all).
    const glm::vec2 strokes[] = {{-80, 0}, {80, 0}, {0, 80}, {0, -80}};
    // Every stroke is 80 pixels, above the threshold of 50, and uses a new finger because the
    // one-swipe scheme judges each finger once. The order matches the expected directions below.
    for (glm::vec2 stroke : strokes) {
        script.FingerDown(0, CENTRE);
        Frame();
        Move(0, CENTRE + stroke);
        script.FingerUp(0);
        Frame();
    }
    EXPECT_EQ(seen,
              (std::vector<Direction>{Direction::Left, Direction::Right, Direction::Top, Direction::Bottom}));
}
