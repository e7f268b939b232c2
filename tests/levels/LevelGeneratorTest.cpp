// The generator's promises: the same options give the same files, every level is solvable, fills the
// asked box, sits in the band with exactly the asked mechanics, and no two are alike (nor alike a
// level it was told to avoid).
#include "levels/LevelGenerator.h"
#include "levels/LevelSymmetry.h"

#include <gtest/gtest.h>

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
