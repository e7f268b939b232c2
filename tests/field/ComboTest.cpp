/*
 * Checks how a swipe combo rises, resets and speeds up the character, and how a particle trail
 * follows its level. The fixture puts a Combo and its sound player on one scene object. Tests then
 * open the combo window, step the engine at 60 frames a second and swipe, reading back the level,
 * speed multiplier and last pitch. The trail test leaves the Combo aside and feeds levels straight
 * to a ComboParticleSystem.
 */
#include <gtest/gtest.h>

#include "core/GameEvents.h"
#include "core/config/ComboConfig.h"
#include "core/config/GameConfig.h"
#include "field/Combo.h"
#include "field/ComboParticleSystem.h"
#include "platform/audio/FeedbackPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/render/scene/ParticleSystem.h"
#include "platform/time/Time.h"
#include "support/FieldBuilder.h"

using Vantrel::Scores::Combo;

namespace {

class ComboRules : public ::testing::Test {
protected:
    // The sound player must be on the object before Reflect, which hands that object to the combo
    // as its reference. Reflect comes before Init so that the combo has its references and
    // configuration when it starts.
    void SetUp() override {
        Platform::Time::Reset();
        auto& obj = scene.CreateObject("Scores");
        sound = &obj.AddComponent<Platform::FeedbackPlayer>();
        sound->AddSound("swipe");
        combo = &obj.AddComponent<Combo>();
        FieldTests::Fill(*combo, R"({"PitchedSound": 0, "PitchIncreaseByLevel": 0.1})");
        config->ComboConfig = comboConfig;
        NullRefs refs(obj, config);  // points the feedback reference at the player
        combo->Reflect(refs);
        combo->Init();
        combo->OnLevelLoaded();
    }
    void TearDown() override { Vantrel::GameEvents::ClearAll(); }

    // Resolves every reference field to the combo's own object and injects the game configuration.
    struct NullRefs : Platform::Reflector {
        NullRefs(Platform::SceneObject& o, std::shared_ptr<Vantrel::Configs::GameConfig> c)
            : obj(o), config(std::move(c)) {}
        void Reference(const char*, const Platform::RefSlot& slot) override { slot.set(slot.field, &obj); }
        void Injection(const Platform::InjectSlot& slot) override {
            if (slot.type == typeid(Vantrel::Configs::GameConfig)) slot.set(slot.field, config);
        }
        Platform::SceneObject& obj;
        std::shared_ptr<Vantrel::Configs::GameConfig> config;
    };

    // One move ends, then a swipe comes `after` seconds later.
    void MoveEndsThenSwipeAfter(float after) {
        combo->StartComboTimer();
        // Adding a half before the cast rounds to the nearest frame, so 0.3 s gives 18 steps even
        // if the float product falls just short of 18.
        engine.Step(static_cast<int>(after * 60.0f + 0.5f));
        combo->AddComboLevel();
    }

    Platform::Engine engine;
    Platform::Scene& scene = engine.GetScene();
    std::shared_ptr<Vantrel::Configs::GameConfig> config = std::make_shared<Vantrel::Configs::GameConfig>();
    std::shared_ptr<::Configs::ComboConfig> comboConfig = std::make_shared<::Configs::ComboConfig>();
    Platform::FeedbackPlayer* sound = nullptr;
    Combo* combo = nullptr;
};

}  // namespace

TEST_F(ComboRules, FirstSwipeOfALevelNeverRaisesTheCombo) {
    combo->AddComboLevel();
    EXPECT_EQ(combo->CurrentLevel(), 0);
    EXPECT_EQ(sound->SoundPlayCount(), 1);
    EXPECT_FLOAT_EQ(sound->LastPitch(), 1.0f);
    // 1.1 is the multiplier at level 0, and each level adds 0.1 to it.
    EXPECT_FLOAT_EQ(combo->GetCharacterSpeedMultiplier(), 1.1f);
}

TEST_F(ComboRules, SwipeInsideTheWindowRaisesLevelSpeedAndPitch) {
    combo->AddComboLevel();
    MoveEndsThenSwipeAfter(0.3f);
    EXPECT_EQ(combo->CurrentLevel(), 1);
    EXPECT_FALSE(combo->IsComboTimerChecking()) << "paused while the character moves";
    EXPECT_NEAR(sound->LastPitch(), 1.1f, 1e-5f);
    EXPECT_FLOAT_EQ(combo->GetCharacterSpeedMultiplier(), 1.2f);
}

TEST_F(ComboRules, WindowRunningOutResetsTheCombo) {
    MoveEndsThenSwipeAfter(0.2f);
    ASSERT_EQ(combo->CurrentLevel(), 1);
    // The 12 frames of the first call fit in the default threshold and these 36 outlast it, so
    // level 1 is lost and the swipe starts from 0.
    MoveEndsThenSwipeAfter(0.6f);
    EXPECT_EQ(combo->CurrentLevel(), 0);
    EXPECT_FLOAT_EQ(sound->LastPitch(), 1.0f);
    EXPECT_FALSE(combo->IsComboTimerChecking());
}

// The window is the configured threshold, counted on scaled game time from the end of a move: a swipe
// one frame before it closes keeps the combo, one frame after it has closed finds the combo reset.
TEST_F(ComboRules, TheWindowIsTheConfiguredThresholdOnGameTimeToTheFrame) {
    struct Case {
        float threshold, timeScale;
    };
    for (const Case c : {Case{0.5f, 1.0f}, Case{0.25f, 1.0f}, Case{1.0f, 1.0f}, Case{0.5f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " s, time scale " << c.timeScale);
        comboConfig->InputTimeThreshold = c.threshold;
        Platform::Time::SetTimeScale(c.timeScale);
        // Steps are real frames but the threshold is game time, so half speed doubles the count:
        // 0.5 / 0.5 * 60 = 60 frames, against 30 at full speed.
        const int frames = static_cast<int>(c.threshold / c.timeScale * 60.0f + 0.5f);
        // One combo serves all the cases, so its level must go back to 0 for the exact counts
        // below.
        combo->OnLevelLoaded();
        combo->StartComboTimer();
        engine.Step(frames - 1);
        combo->AddComboLevel();
        EXPECT_EQ(combo->CurrentLevel(), 1) << "one frame before the window closes";
        combo->StartComboTimer();
        // The swipe above paused the timer and starting it again counts from zero, so one step
        // more than the full window must close it.
        engine.Step(frames + 1);
        EXPECT_EQ(combo->CurrentLevel(), 0) << "the closed window resets the combo by itself";
        EXPECT_FALSE(combo->IsComboTimerChecking());
        combo->AddComboLevel();
        EXPECT_EQ(combo->CurrentLevel(), 0) << "a swipe after the window starts again from nothing";
    }
    Platform::Time::SetTimeScale(1.0f);
}

TEST_F(ComboRules, LevelKeepsRisingWhileSpeedStopsAtTheTop) {
    // Levels 1 to 4 climb from 1.2 to 1.5, and levels 5 and 6 stay there.
    const float expected[] = {1.2f, 1.3f, 1.4f, 1.5f, 1.5f, 1.5f};
    for (int i = 0; i < 6; ++i) {
        MoveEndsThenSwipeAfter(0.1f);
        EXPECT_EQ(combo->CurrentLevel(), i + 1);
        EXPECT_NEAR(combo->GetCharacterSpeedMultiplier(), expected[i], 1e-5f) << "level " << i + 1;
    }
    EXPECT_NEAR(sound->LastPitch(), 1.6f, 1e-5f) << "the pitch has no cap";
}

TEST_F(ComboRules, LevelLoadClosesTheWindow) {
    MoveEndsThenSwipeAfter(0.1f);
    combo->StartComboTimer();
    combo->OnLevelLoaded();
    EXPECT_EQ(combo->CurrentLevel(), 0);
    // A timer of -1 marks a closed window, so the swipe below has nothing to continue.
    EXPECT_FLOAT_EQ(combo->ComboTimer(), -1.0f);
    combo->AddComboLevel();
    EXPECT_EQ(combo->CurrentLevel(), 0);
}

TEST_F(ComboRules, TrailScalesWithTheLevelUpToTheTop) {
    auto& obj = scene.CreateObject("Trail");
    auto& ps = obj.AddComponent<Platform::ParticleSystem>();
    // Must be set before Init, which keeps this rate as the full value and then applies level 0.
    ps.SetRateOverDistanceMultiplier(2.0f);
    auto& trail = obj.AddComponent<Vantrel::Fx::ComboParticleSystem>();
    trail.Init();
    EXPECT_FLOAT_EQ(trail.DefaultRateOverDistanceMultiplier(), 2.0f);
    EXPECT_FLOAT_EQ(ps.RateOverDistanceMultiplier(), 0.0f) << "level 0 stops the trail";
    // Each level adds a quarter up to level 4: level 3 gives 2.0 * 0.75 = 1.5, and level 5 stays
    // at 2.0.
    const float share[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (int level = 0; level < 6; ++level) {
        trail.SetParamsByComboLevel(level);
        EXPECT_FLOAT_EQ(ps.RateOverDistanceMultiplier(), 2.0f * share[level]) << "level " << level;
    }
}
