/*
 * Follows a level from its text to a running stage, and through the catalogue that picks which
 * level to play. Level text is parsed into a grid, the importer turns the grid into a template of
 * scene objects, and a Level copies that template into the scene and initialises it. Malformed or
 * absent files are checked by capturing the log, where each failure must leave one error line. The
 * level files are written to temporary assets, which must be in place before anything loads them.
 */
#include <gtest/gtest.h>

#include "field/BaseBlock.h"
#include "field/Field.h"
#include "levels/Level.h"
#include "levels/LevelBuilder.h"
#include "levels/LevelConfig.h"
#include "levels/LevelImporter.h"
#include "levels/LevelsStorage.h"
#include "levels/Stage.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"
#include "support/TempAssets.h"

using namespace Vantrel::Levels;
using Vantrel::Levels::Objects::BaseBlock;
using Vantrel::Levels::Objects::BlockType;
using Vantrel::Levels::Objects::Field;
using Vantrel::Levels::Storage::LevelConfig;
using Vantrel::Levels::Storage::LevelsStorage;

class StageFixture : public ::testing::Test {
protected:
    void SetUp() override { Platform::Time::Reset(); }
    TempAssets assets;
    Platform::Engine engine;
};

TEST_F(StageFixture, ImporterLaysBlocksOnTheGridWithThePitch) {
    // Each cell becomes a block at column * pitch along X and (rows - 1 - row) * pitch along Z, so
    // the 3 in column 2 of row 0 lands at (4, 0, 2). A dot leaves its cell empty, and S2 is a
    // start block with two hit points.
    auto grid = ParseLevelText("pitch: 2\nname: demo\n. X 3\nS2 1\n", "demo.level");
    ASSERT_TRUE(grid);
    auto root = LevelImporter::BuildStage(*grid);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "demo");
    ASSERT_NE(root->GetComponent<Stage>(), nullptr);
    auto* fieldObject = root->FindChild("Field");
    ASSERT_NE(fieldObject, nullptr);
    auto* field = fieldObject->GetComponent<Field>();
    ASSERT_NE(field, nullptr);
    EXPECT_FLOAT_EQ(field->DistanceBetweenNearestBlocks(), 2.0f);

    struct Expect {
        const char* name;
        glm::vec3 pos;
        int hp;
        bool start;
        BlockType type;
    };
    // File order; row 0 is the far row (+Z), columns grow along +X.
    const Expect expected[] = {{"Block_1_0", {2, 0, 2}, 1, false, BlockType::Hard},
                               {"Block_2_0", {4, 0, 2}, 3, false, BlockType::Base},
                               {"Block_0_1", {0, 0, 0}, 2, true, BlockType::Base},
                               {"Block_1_1", {2, 0, 0}, 1, false, BlockType::Base}};
    // Stops the test on a wrong count, since the loop indexes the children by the expected list.
    ASSERT_EQ(fieldObject->Children().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        auto& block = *fieldObject->Children()[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(block.Name(), expected[i].name);
        EXPECT_EQ(block.Tag(), "Block");
        EXPECT_EQ(block.GetTransform().LocalPosition(), expected[i].pos);
        auto* b = block.GetComponent<BaseBlock>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Hp(), expected[i].hp);
        EXPECT_EQ(b->IsStartBlock(), expected[i].start);
        EXPECT_EQ(b->Type(), expected[i].type);
    }
}

TEST_F(StageFixture, MalformedFileGivesOneErrorLineAndNoConfig) {
    // Columns count from 1 and include the spaces, which puts the Z of the second line at column
    // 5.
    assets.Write("levels/broken.level", "S 1\n1 1 Z\n");
    Platform::LogCapture log;
    EXPECT_EQ(LevelConfig::FromLevelFile("levels/broken.level"), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("line 2, column 5"), std::string::npos) << log.Errors()[0];

    // Cleared so that the next count covers the missing file alone.
    log.Clear();
    EXPECT_EQ(LevelConfig::FromLevelFile(assets.Path("nowhere.level")), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("nowhere.level"), std::string::npos);
}

namespace {
// A level built as the factory builds it, minus injection: builder and level in the scene.
struct BuiltLevel {
    LevelBuilder* builder;
    Level* level;
};
// The services object has to exist before CreateStage, because the level looks for its builder in
// the scene. The scene owns both components, so the returned pointers are borrowed.
BuiltLevel BuildLevel(Platform::Scene& scene, const std::shared_ptr<LevelConfig>& config,
                      glm::vec3 levelPos) {
    auto& services = scene.CreateObject("Services");
    auto* builder = &services.AddComponent<LevelBuilder>();
    auto& levelObject = scene.CreateObject("Level");
    levelObject.GetTransform().SetPosition(levelPos);
    auto* level = &levelObject.AddComponent<Level>();
    level->CreateStage(config, false);
    return {builder, level};
}
}  // namespace

TEST_F(StageFixture, StageIsPlacedAtItsOffsetWithItsScaleAndKeepsTheTemplateName) {
    assets.Write("levels/x.level", "S 1\n");
    auto config = LevelConfig::FromLevelFile("levels/x.level");
    ASSERT_NE(config, nullptr);
    config->Stage()->SetPlacement({0, 0, 5}, {2, 2, 2});
    // The template is switched off to show that the stage made from it is active all the same.
    config->StageTemplate()->SetActive(false);

    auto built = BuildLevel(engine.GetScene(), config, {7, 1, -3});
    Stage* stage = built.level->Stage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(built.level->Builder(), built.builder) << "the scene's builder is found and kept";
    EXPECT_EQ(stage->GetObject().Name(), "x");
    EXPECT_TRUE(stage->GetObject().ActiveSelf());
    EXPECT_EQ(stage->GetObject().GetTransform().Parent(), &built.level->GetObject().GetTransform());
    // The placement is in world space although the stage hangs under the level: relative to the
    // level's (7, 1, -3) it would end up at (7, 1, 2).
    EXPECT_EQ(stage->GetTransform().Position(), glm::vec3(0, 0, 5));
    EXPECT_EQ(stage->GetTransform().LocalScale(), glm::vec3(2, 2, 2));
    EXPECT_EQ(built.level->Config(), config);
}

TEST_F(StageFixture, StageInitialisesActiveObjectsInOrderAndFindsTheField) {
    assets.Write("levels/y.level", "S 1\n");
    auto config = LevelConfig::FromLevelFile("levels/y.level");
    ASSERT_NE(config, nullptr);
    // An extra block below an inactive child of the stage must be left alone.
    auto hidden = Platform::SceneObject::Create("Hidden");
    hidden->AddComponent<BaseBlock>();
    auto holder = Platform::SceneObject::Create("Holder");
    holder->AddChild(hidden);
    holder->SetActive(false);
    // Must be added before the level is built, as the stage is a copy of the template and takes
    // only what is there by then.
    config->StageTemplate()->AddChild(holder);

    auto built = BuildLevel(engine.GetScene(), config, {});
    Stage* stage = built.level->Stage();
    built.level->Init();
    ASSERT_NE(stage->Field(), nullptr);
    // Field first, then its three blocks, all in hierarchy order.
    ASSERT_EQ(stage->Objects().size(), 3u);
    // The row "S 1" makes two blocks, so the three objects are the field and those two, with
    // nothing from the inactive holder.
    EXPECT_EQ(stage->Objects()[0].Get(), stage->Field());
    for (auto& obj : stage->Objects()) {
        EXPECT_EQ(obj->Stage(), stage);
        EXPECT_TRUE(obj->IsInited());
    }
    // Looks up the copy inside the stage, because the block made above belongs to the template and
    // would tell nothing about the stage.
    auto* hiddenClone =
        stage->GetObject().FindChild("Holder")->FindChild("Hidden")->GetComponent<BaseBlock>();
    EXPECT_EQ(hiddenClone->Stage(), nullptr);
    EXPECT_FALSE(hiddenClone->IsInited());
    EXPECT_EQ(stage->Field()->Blocks().size(), 2u);
}

// A malformed file keeps its place: the ordered levels after it keep their numbers (the tutorial
// stays level 1), and play passes over it with a pool level, reported once. Files are read when first
// asked for, so the reader's line comes then.
TEST(Catalogue, AMalformedLevelKeepsItsPlaceAndIsPassedOverInPlay) {
    TempAssets assets;
    assets.Write("levels/a.level", "S 1 1\n");
    assets.Write("levels/bad.level", "S 1\n1 Q 1\n");
    assets.Write("levels/c.level", "S 1 1 1\n");
    assets.Write("levels/pool/p.level", "S 2\n");
    assets.Write(
        "levels/catalogue.json",
        R"({"LevelsByOrder": ["a.level", "bad.level", "c.level"], "Items": ["pool/p.level", "a.level"],
                     "RandomStartIndex": 1})");
    // Capture starts before the catalogue is first opened, so an early read of a level file would
    // show up as an error.
    Platform::LogCapture log;
    auto storage = LevelsStorage::Instance();
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->OrderedCount(), 3);
    // The streamed text is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(log.Errors().empty()) << "nothing read yet: " << log.Errors().front();
    // Indices count from 0, so this asks for bad.level and causes its first read.
    EXPECT_EQ(storage->OrderedLevel(1), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("bad.level"), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("line 2, column 3"), std::string::npos)
        << "names the line: " << log.Errors()[0];

    // The broken entry stays as a null in the list, so callers must check each level before using
    // it.
    ASSERT_EQ(storage->LevelsByOrder().size(), 3u);
    EXPECT_EQ(storage->LevelsByOrder()[1], nullptr);
    EXPECT_EQ(log.Errors().size(), 1u) << "a file is read once";
    const auto& pool = storage->PoolLevels();
    ASSERT_EQ(pool.size(), 2u);
    // A level in both lists is one config, so the previous-level rule recognises it.
    EXPECT_EQ(pool[1], storage->LevelsByOrder()[0]);
    EXPECT_EQ(storage->LevelsByOrder()[0]->StagePath(), "levels/a.level");
    ASSERT_NE(storage->LevelsByOrder()[0]->Stage(), nullptr);
    EXPECT_EQ(LevelsStorage::Instance(), storage);

    // The deck is set up before the first GetLevelConfig call, which needs it to choose a pool
    // level.
    storage->InitLevelsDeck();
    EXPECT_TRUE(storage->IsFirstLevel(storage->GetLevelConfig(0, nullptr)));
    // Drops the reader's error line, so the count below sees only what is reported when play
    // passes over the level.
    log.Clear();
    // The pool starts at _randomStartIndex 1: only a.level stands in for the unreadable level 2.
    EXPECT_EQ(storage->GetLevelConfig(1, nullptr), pool[1]);
    EXPECT_EQ(storage->GetLevelConfig(1, nullptr), pool[1]);
    EXPECT_EQ(log.Errors().size(), 1u) << "reported once";
    // Index 2 must still give c.level. Had the broken entry been removed, c.level would have moved
    // to index 1.
    ASSERT_NE(storage->GetLevelConfig(2, nullptr), nullptr);
    EXPECT_EQ(storage->GetLevelConfig(2, nullptr)->StagePath(), "levels/c.level") << "level 3 stays level 3";
}
