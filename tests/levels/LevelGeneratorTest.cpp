// The generator's promises: the same options give the same files, every level is solvable, fills the
// asked box, sits in the band with exactly the asked mechanics, and no two are alike (nor alike a
// level it was told to avoid).
#include "levels/LevelGenerator.h"
#include "levels/LevelSymmetry.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

using namespace Vantrel::Levels;

namespace {

TEST(LevelGenerator, KeepsEveryPromiseAndRepeatsItself) {
    GeneratorOptions options;
    options.seed = 11;
    options.width = 6;
    options.height = 5;
    options.count = 6;
    options.minDifficulty = 30;
    options.maxDifficulty = 90;
    options.mechanics = LevelMechanics{true, false, true};
    const auto levels = GenerateLevels(options);
    ASSERT_EQ(levels.size(), 6u);

    std::set<std::string> keys, names;
    for (const auto& level : levels) {
        SCOPED_TRACE(level.text);
        const auto grid = ParseLevelText(level.text, "generated.level");
        ASSERT_TRUE(grid.has_value());
        EXPECT_EQ(grid->width, 6);
        EXPECT_EQ(grid->height, 5);
        EXPECT_FALSE(grid->name.empty());
        EXPECT_TRUE(names.insert(grid->name).second);
        EXPECT_TRUE(keys.insert(CanonicalKey(*grid)).second);
        const LevelGrade grade = GradeLevel(*grid);
        ASSERT_EQ(grade.status, GradeStatus::Graded);
        EXPECT_EQ(grade.difficulty, level.grade.difficulty);
        EXPECT_GE(grade.difficulty, 30);
        EXPECT_LE(grade.difficulty, 90);
        EXPECT_EQ(grade.mechanics, *options.mechanics);
    }

    const auto again = GenerateLevels(options);
    ASSERT_EQ(again.size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(again[i].text, levels[i].text);

    // Told to avoid the first level (turned round), it makes a different one instead.
    GeneratorOptions avoiding = options;
    avoiding.count = 1;
    avoiding.avoidKeys = {CanonicalKey(levels[0].grid)};
    const auto other = GenerateLevels(avoiding);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_NE(CanonicalKey(other[0].grid), CanonicalKey(levels[0].grid));

    options.seed = 12;
    EXPECT_NE(GenerateLevels(options)[0].text, levels[0].text);
}

// Plain teaching levels and levels aimed at a number of trap steps: each as asked, each with something
// to think about once it is longer than a few swipes, and none the same puzzle as another.
TEST(LevelGenerator, MakesPlainLevelsAndLevelsAimedAtTrapSteps) {
    struct Case {
        const char* label;
        int side;
        std::optional<LevelMechanics> mechanics;
        double minDifficulty, maxDifficulty;
        int minTraps, maxTraps;
    };
    const Case cases[] = {
        {"plain 6x6", 6, LevelMechanics{}, 30, 60, 0, 1'000'000},
        {"plain 5x5", 5, LevelMechanics{}, 20, 50, 0, 1'000'000},
        {"two or three traps", 6, std::nullopt, 0, 1e9, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GeneratorOptions options;
        options.seed = 3;
        options.width = options.height = c.side;
        options.count = 4;
        options.mechanics = c.mechanics;
        options.minDifficulty = c.minDifficulty;
        options.maxDifficulty = c.maxDifficulty;
        options.minTraps = c.minTraps;
        options.maxTraps = c.maxTraps;
        const auto levels = GenerateLevels(options);
        ASSERT_EQ(levels.size(), 4u);
        PuzzleIndex puzzles;
        for (const auto& level : levels) {
            SCOPED_TRACE(level.text);
            const LevelGrade grade = GradeLevel(level.grid);
            ASSERT_EQ(grade.status, GradeStatus::Graded);
            EXPECT_EQ(grade.mechanics, c.mechanics.value_or(grade.mechanics));
            EXPECT_GE(grade.trapSteps, c.minTraps);
            EXPECT_LE(grade.trapSteps, c.maxTraps);
            EXPECT_TRUE(grade.fewestSwipes < 4 || grade.trapSteps + grade.decisionSteps > 0);
            const auto graph = BuildStateGraph(level.grid);
            ASSERT_TRUE(graph.has_value());
            EXPECT_FALSE(puzzles.FindSame(*graph).has_value());
            puzzles.Add(*graph, 0);
        }
    }
}

TEST(LevelGenerator, StopsShortWhenTheBandCannotBeMet) {
    GeneratorOptions options;
    options.width = 3;
    options.height = 3;
    options.count = 2;
    options.minDifficulty = 500;
    options.maxDifficulty = 600;
    options.maxAttempts = 200;
    EXPECT_TRUE(GenerateLevels(options).empty());
}

}  // namespace
