/*
 * Plays the character's death and win on a two-block row and checks its state, position, sound and
 * effects at chosen moments. FallRun writes a death type into the loaded game config, builds a
 * run, swipes off the row and leaves pointers into the running game for the tests, which then step
 * time by hand. The config is changed in place, so the type is set before the run starts and put
 * back once the run is gone.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "MoverRun.h"
#include "core/config/GameConfig.h"
#include "field/Character.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "input/FingerSwipeWithoutFingerUpWaiting.h"
#include "input/GameInput.h"
#include "levels/Level.h"
#include "platform/animation/Animator.h"
#include "platform/assets/AssetDatabase.h"
#include "presentation/feedback/GameSound.h"

using FieldTests::MoverRun;
using Vantrel::Characters::Character;
using Vantrel::Characters::CharacterState;
using Vantrel::Objects::Direction;

namespace {

// A fall to the left from the start block of a two-block row, with the death type given.
struct FallRun {
    explicit FallRun(Vantrel::Characters::CharacterDeathType type) {
        config = Platform::AssetDatabase::Load<Vantrel::Configs::GameConfig>("config/GameConfig.json");
        previous = config->CharacterDeathType;
        // Written before the run is built, so the game is already set up with this death type when
        // the swipe comes.
        config->CharacterDeathType = type;
        run = std::make_unique<MoverRun>("S 1\n");
        run->Run("");
        game = FieldTests::FindGame();
        character = game->Character();
        // Copied before the swipe, so the tests can measure the slide and the drop from it.
        start = character->Position();
        // The swipe is raised directly, with no finger event ahead of it, so the first-swipe flag
        // is set by hand.
        Vantrel::Objects::FingerSwipeWithoutFingerUpWaiting::SetIsFirstSwipeAfterFingerDown(true);
        Vantrel::Objects::GameInput::OnSwipe.Raise(Direction::Left);
    }
    ~FallRun() {
        // The run goes first, while the config still holds the type it was started with. Restoring
        // the old value then keeps one test's death type out of the next.
        run.reset();
        config->CharacterDeathType = previous;
    }
    std::shared_ptr<Vantrel::Configs::GameConfig> config;
    Vantrel::Characters::CharacterDeathType previous{};
    std::unique_ptr<MoverRun> run;
    Vantrel::Game* game = nullptr;
    Character* character = nullptr;
    glm::vec3 start{0.0f};
};

}  // namespace

TEST(Character, ExplosionDeathSlidesOnePitchThenBursts) {
    FallRun fall(Vantrel::Characters::CharacterDeathType::Explosion);
    Character* c = fall.character;
    // No time has passed since the swipe: the death and the failed game are settled inside the
    // raise itself, before any frame.
    EXPECT_EQ(c->State(), CharacterState::Dead);
    EXPECT_TRUE(fall.game->IsFail());
    auto* sounds = FieldTests::FindInScene<Vantrel::Sounds::GameSound>();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->LoseFeedback()->PlayCount(), 1) << "the lose sound plays at once";
    fall.run->Step(1.0f / 60.0f);
    EXPECT_TRUE(c->Animator()->IsInState("Death"));
    fall.run->Step(0.1f);
    ASSERT_TRUE(c->GetObject().ActiveInHierarchy()) << "not yet: the inflate takes a moment";
    // About 0.12 s had passed at the check above and the character was still there; at about 0.32
    // s the burst is over and it is switched off.
    fall.run->Step(0.2f);
    EXPECT_FALSE(c->GetObject().ActiveSelf());
    EXPECT_NEAR(c->Position().x, fall.start.x - 1.0f, 1e-3f) << "one grid pitch along -X";
    EXPECT_NEAR(c->Position().z, fall.start.z, 1e-4f);
    // The death effect now lives under the level, visible.
    int shown = 0;
    // The parent must be the level itself, because an effect left under the character would vanish
    // with it.
    for (auto* t : fall.game->CurrentLevel()->GetObject().GetComponentsInChildren<Platform::Transform>(false))
        shown +=
            t->GetObject().Name() == "DeathFx" && t->Parent() == &fall.game->CurrentLevel()->GetTransform();
    EXPECT_EQ(shown, 1);
}

TEST(Character, MoveDownDeathSlidesThenDropsWithoutTriggerOrSound) {
    FallRun fall(Vantrel::Characters::CharacterDeathType::MoveDown);
    Character* c = fall.character;
    auto* sounds = FieldTests::FindInScene<Vantrel::Sounds::GameSound>();
    // A quarter of a second is enough for the slide but not for the drop, so the character has
    // moved one pitch and is still active.
    fall.run->Step(0.25f);
    EXPECT_NEAR(c->Position().x, fall.start.x - 1.0f, 1e-3f);
    EXPECT_TRUE(c->GetObject().ActiveSelf());
    fall.run->Step(1.0f);
    EXPECT_FALSE(c->GetObject().ActiveSelf());
    EXPECT_NEAR(c->Position().y, fall.start.y - 20.0f, 1e-2f);
    EXPECT_FALSE(c->Animator()->IsInState("Death"));
    // The game counts as failed although the lose sound was not played, so the failure does not
    // hang on the feedback.
    EXPECT_EQ(sounds->LoseFeedback()->PlayCount(), 0);
    EXPECT_TRUE(fall.game->IsFail());
}

// One move right from the start clears this row and wins. The character has turned to +X by then
// while its effect looks along +Z, so the effect does not take over the character's turn. The dot
// products allow about 8 degrees of error for the character and under 3 for the effect.
TEST(Character, WinPoseShowsTheWinEffectFacingWorldForward) {
    MoverRun run("S 1\n");
    run.Run("R");
    Character* c = FieldTests::FindGame()->Character();
    EXPECT_EQ(c->State(), CharacterState::Win);
    ASSERT_TRUE(c->WinFx()->GetObject().ActiveSelf());
    EXPECT_GT(glm::dot(c->GetTransform().Forward(), glm::vec3(1, 0, 0)), 0.99f) << "it faced its last move";
    EXPECT_GT(glm::dot(c->WinFx()->Forward(), glm::vec3(0, 0, 1)), 0.999f);
}
