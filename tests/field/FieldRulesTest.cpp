/*
 * Checks the rules of a block field on small text grids: where a directional search ends, how hits
 * wear down and kill blocks, which blocks the field lists and what the block templates carry. Each
 * test builds a field in the fixture's scene, changes blocks found by column and row, and compares
 * the answers by pointer or hit points. In the grids S is the start block, a digit is a breakable
 * block with that many hit points, X is a Hard block and a dot is a gap. Two tests repeat one
 * search after a change, to show that it follows the live blocks.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/GameEvents.h"
#include "field/BaseBlock.h"
#include "field/Field.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/time/Time.h"
#include "support/FieldBuilder.h"

using namespace Vantrel::Levels::Objects;
using FieldTests::BuildField;
using Vantrel::Objects::Direction;

namespace {

class FieldRules : public ::testing::Test {
protected:
    void SetUp() override { Platform::Time::Reset(); }
    // Runs while the engine is still alive, since fixture members are destroyed only after
    // TearDown. The events are static, so handlers left on them would reach into the next test.
    void TearDown() override { Vantrel::GameEvents::ClearAll(); }
    Platform::Engine engine;
    // Initialised from engine, so it must stay declared after it: members are built in declaration
    // order.
    Platform::Scene& scene = engine.GetScene();
};

// The field search: where a swipe from the start block ends, for each shape of the path.
struct SearchCase {
    const char* name;
    const char* grid;
    Direction dir;
    int col, row;  // expected end block; -1: none
};

}  // namespace

// The search has three kinds of answer: nullptr when the first cell is a gap or off the grid, the
// origin when it is Hard, otherwise the last breakable block before the path stops. In "S 1 1 1 .
// 1" it passes columns 1 to 3 and stops at the gap, so column 5 is never reached.
TEST_F(FieldRules, SearchEndsWhereThePathEnds) {
    const SearchCase cases[] = {
        {"no neighbour: none", "S . 1", Direction::Right, -1, -1},
        {"off the grid edge: none", "S 1", Direction::Left, -1, -1},
        {"Hard neighbour: the origin", "S X 1", Direction::Right, 0, 0},
        {"three in a row, then a gap", "S 1 1 1 . 1", Direction::Right, 3, 0},
        {"three in a row, then Hard", "S 1 1 1 X 1", Direction::Right, 3, 0},
        {"to the far edge", "S 1 1", Direction::Right, 2, 0},
        {"Top is toward the first grid line", "1\n1\nS", Direction::Top, 0, 0},
        {"Bottom goes down the file", "S\n2\n1\n.\n1", Direction::Bottom, 0, 2},
        {"Left decreases X", "1 1 S", Direction::Left, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = BuildField(scene, c.grid);
        BaseBlock* end = f.field->GetLatestFreeBlockInDirection(f.Start(), c.dir);
        if (c.col < 0)
            EXPECT_EQ(end, nullptr);
        else
            EXPECT_EQ(end, f.At(c.col, c.row));
    }
}

TEST_F(FieldRules, DeadBlockEndsThePathLikeAGap) {
    auto f = BuildField(scene, "S 1 1 1");
    // Column 3 is still alive behind the dead block, so the search must stop at column 1 and not
    // jump across.
    f.At(2, 0)->AddDamage(1);
    ASSERT_TRUE(f.At(2, 0)->IsDead());
    EXPECT_EQ(f.field->GetLatestFreeBlockInDirection(f.Start(), Direction::Right), f.At(1, 0));
    // Now the direct neighbour is dead, and the answer is nullptr. A Hard neighbour would have
    // given the origin.
    f.At(1, 0)->AddDamage(1);
    EXPECT_EQ(f.field->GetLatestFreeBlockInDirection(f.Start(), Direction::Right), nullptr);
}

TEST_F(FieldRules, BlockAtAnotherHeightCountsOnlyWithinTheWholeDistance) {
    auto f = BuildField(scene, "S 1 1");
    // The threshold is 0.3 of the pitch: lifting the middle block 0.2 keeps it, 0.4 makes a gap.
    auto lift = [&](float y) {
        // Replaces y outright, so the second call lifts the block to 0.4 and not by a further 0.4.
        glm::vec3 p = f.At(1, 0)->GetTransform().LocalPosition();
        f.At(1, 0)->GetTransform().SetLocalPosition({p.x, y, p.z});
    };
    lift(0.2f);
    EXPECT_EQ(f.field->GetLatestFreeBlockInDirection(f.Start(), Direction::Right), f.At(2, 0));
    lift(0.4f);
    EXPECT_EQ(f.field->GetLatestFreeBlockInDirection(f.Start(), Direction::Right), nullptr);
}

// With a pitch of 0 each step lands where it began, so a loop that ran until it found no block
// would never end.
TEST_F(FieldRules, ZeroPitchEndsTheSearchInsteadOfLooping) {
    auto f = BuildField(scene, "S 1");
    FieldTests::Fill(*f.field, R"({"DistanceBetweenNearestBlocks": 0})");
    // The origin itself is the only block at the probe; the search must stop.
    EXPECT_EQ(f.field->GetLatestFreeBlockInDirection(f.Start(), Direction::Right), f.Start());
}

// The steps are hits on one and the same block, so they add up. Base 3 goes 2, 1, 0, and the
// fourth hit leaves it dead at 0 instead of taking it to -1.
TEST_F(FieldRules, DamageConvertsAtOneAndKillsAtZero) {
    struct Step {
        int hpAfter;
        bool dead;
    };
    struct DamageCase {
        const char* name;
        const char* grid;  // the block under test is at (1, 0)
        std::vector<Step> steps;
    };
    const DamageCase cases[] = {
        {"Base 3", "S 3", {{2, false}, {1, false}, {0, true}, {0, true}}},
        {"Base 2", "S 2", {{1, false}, {0, true}}},
        {"Base 1 breaks at once", "S 1", {{0, true}}},
        {"Hard keeps its hit points", "S X", {{1, false}, {1, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = BuildField(scene, c.grid);
        BaseBlock* block = f.At(1, 0);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            block->AddDamage(1);
            EXPECT_EQ(block->Hp(), c.steps[i].hpAfter) << "after hit " << i + 1;
            EXPECT_EQ(block->IsDead(), c.steps[i].dead) << "after hit " << i + 1;
        }
    }
}

TEST_F(FieldRules, HardBlockWithNoHitPointsDiesOnDamage) {
    auto f = BuildField(scene, "S X");
    FieldTests::Fill(*f.At(1, 0), R"({"Hp": 0})");
    f.At(1, 0)->AddDamage(1);
    EXPECT_TRUE(f.At(1, 0)->IsDead());
    EXPECT_EQ(f.At(1, 0)->Hp(), 0);
}

// Of the four blocks, column 1 is dead and column 2 is Hard, which leaves the start block and
// column 3.
TEST_F(FieldRules, AliveBlocksAreLiveBaseBlocksInOrder) {
    auto f = BuildField(scene, "S 1 X 1");
    f.At(1, 0)->AddDamage(1);
    auto alive = f.field->AliveBlocks();
    ASSERT_EQ(alive.size(), 2u);
    EXPECT_EQ(alive[0], f.Start());
    EXPECT_EQ(alive[1], f.At(3, 0));
    EXPECT_EQ(f.field->StartBlock(), f.Start());
}

TEST_F(FieldRules, BlocksAreActiveOnesInHierarchyOrderFixedAtInit) {
    // The last argument leaves Init to the test, so a block can be switched off before the field
    // gathers its list.
    auto f = BuildField(scene, "1 S 1", nullptr, false);
    f.At(2, 0)->GetObject().SetActive(false);
    f.field->Init();
    ASSERT_EQ(f.field->Blocks().size(), 2u);
    EXPECT_EQ(f.field->Blocks()[0].Get(), f.At(0, 0));
    EXPECT_EQ(f.field->Blocks()[1].Get(), f.At(1, 0));
    f.At(2, 0)->GetObject().SetActive(true);
    EXPECT_EQ(f.field->Blocks().size(), 2u) << "the list is not refreshed";
}

TEST_F(FieldRules, BlockTemplatesCarryTaggedTriggersThatHoldTheStandingPoint) {
    Platform::LogCapture log;
    for (const char* path : {"templates/blocks/base.json", "templates/blocks/hard.json"}) {
        SCOPED_TRACE(path);
        auto block = Platform::TemplateLoader::Load(path);
        ASSERT_TRUE(block);
        EXPECT_TRUE(block->CompareTag("Block"));
        auto* trigger = block->GetComponent<Platform::Collider>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->IsTrigger());
        ASSERT_NE(block->GetComponent<BaseBlock>(), nullptr);
        EXPECT_FALSE(block->GetComponent<BaseBlock>()->IsDead());
    }
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    auto f = BuildField(scene, "S 1");
    auto* trigger = f.Start()->GetObject().GetComponent<Platform::Collider>();
    // The character (1 unit tall) stands half its height above the block's centre.
    glm::vec3 standing = f.Start()->Position() + glm::vec3(0, 0.5f, 0);
    // A point inside a collider is its own closest point, so equality means the trigger holds it.
    EXPECT_EQ(trigger->ClosestPoint(standing), standing);
    EXPECT_EQ(f.Start()->GetObject().GetComponent<BaseBlock>()->Type(), BlockType::Base);
    EXPECT_NE(f.At(1, 0)->FracturedObject(), nullptr);
}
