// The editor's verdict: the solution replayed step by step, and the reasons an unsolvable level gives.
#include "levels/LevelVerdict.h"

#include <gtest/gtest.h>

using namespace Vantrel::Levels;

namespace {

// The text goes through the full level reader, so a level it refuses fails here with its text
// printed; the empty grid returned then avoids dereferencing an empty optional.
LevelGrid Parse(const std::string& text) {
    auto grid = ParseLevelText(text, "test.level");
    EXPECT_TRUE(grid.has_value()) << text;
    return grid ? *grid : LevelGrid{};
}

// Gaps take no cell index, so an index is not a column: in "S 1 . 1" the last block is cell 2 but
// stands at column 3. Both numbers returned count from 0.
std::pair<int, int> Square(const LevelGrid& grid, int cell) {
    const auto& c = grid.cells[static_cast<size_t>(cell)];
    return {c.col, c.row};
}

TEST(LevelVerdict, ReplaysTheFewestSwipesWithWhatEachOneBreaks) {
    // Nine blocks, traced: R breaks the start and the third block and leaves the 2-hp one at 1 (7
    // alive), D breaks two down the right side (5), L two along the bottom (3), U two more and
    // stops on the weakened block (1).
    const LevelGrid grid = Parse("S 2 1 1\n. 1 . 1\n. 1 1 1\n");
    const LevelVerdict verdict = JudgeLevel(grid);
    ASSERT_EQ(verdict.solve.status, SolveStatus::Solved);
    EXPECT_EQ(MovesToString(verdict.solve.moves), "R D L U");
    ASSERT_EQ(verdict.steps.size(), 4u);
    EXPECT_EQ(Square(grid, verdict.steps[0].from), (std::pair{0, 0}));
    EXPECT_EQ(Square(grid, verdict.steps[0].to), (std::pair{3, 0}));
    EXPECT_EQ(verdict.steps[0].damaged.size(), 3u);  // the start, the 2-hp block and the one after it
    EXPECT_EQ(verdict.steps[0].alive, 7);            // the 2-hp block survives its first crossing
    // Each slide must begin where the one before ended, so the steps can be played back without
    // gaps.
    for (size_t i = 1; i < verdict.steps.size(); ++i)
        EXPECT_EQ(verdict.steps[i].from, verdict.steps[i - 1].to) << "step " << i;
    // The block under the character at the end still counts as alive, so a won level ends at 1,
    // not 0.
    EXPECT_EQ(verdict.steps.back().alive, 1);
    EXPECT_TRUE(verdict.diagnosis.problems.empty());
}

TEST(LevelVerdict, AnAlreadyWonLevelHasNoSteps) {
    // The reader refuses such a level file (one breakable block); the verdict on the field still holds.
    const LevelVerdict verdict = JudgeLevel(*ParseFieldText("S X\n", "test.level"));
    EXPECT_EQ(verdict.solve.status, SolveStatus::Solved);
    // Empty steps do not mean failure: zero swipes is a valid solution, so the status has to be
    // read first.
    EXPECT_TRUE(verdict.steps.empty());
}

// The squares count from 0 while the text counts from 1: {3, 0} is "row 1, column 4".
struct ReasonCase {
    const char* what;
    const char* level;
    LevelProblemKind kind;
    std::vector<std::pair<int, int>> squares;  // col, row of the blocks it names
    const char* text;
};

TEST(LevelDiagnosis, SaysWhyAnUnsolvableLevelCannotBeWon) {
    const ReasonCase cases[] = {
        {"boxed in",
         "X . 1\nS X .\n",
         LevelProblemKind::Stuck,
         {{0, 1}},
         "The character cannot move: every side of the start block is a hole, a Hard block or the edge of "
         "the field."},
        {"an island beyond a gap",
         "S 1 . 1\n",
         LevelProblemKind::OutOfReach,
         {{3, 0}},
         "The block at row 1, column 4 can never be reached: no slide stops on or crosses it."},
        {"behind a Hard block",
         "S 1 X 1 1\n",
         LevelProblemKind::OutOfReach,
         {{3, 0}, {4, 0}},
         "2 blocks can never be reached (no slide stops on or crosses them), the first at row 1, column 4."},
        {"a start that breaks before the way back",
         "1 S 1\n",
         LevelProblemKind::TooFewPasses,
         {{0, 0}, {2, 0}},
         "No game ever slides the character off 2 blocks (the first at row 1, column 1), so they never "
         "break."},
        {"a heavy block crossed once at most (the blocks around it break on the way)",
         "S 3 1 1\n",
         LevelProblemKind::TooFewPasses,
         {{1, 0}},
         "The block at row 1, column 2 needs 3 passes to break, but no game gives it more than 1."},
    };
    for (const auto& c : cases) {
        const LevelGrid grid = Parse(c.level);
        const LevelVerdict verdict = JudgeLevel(grid);
        ASSERT_EQ(verdict.solve.status, SolveStatus::Unsolvable) << c.what;
        ASSERT_FALSE(verdict.diagnosis.problems.empty()) << c.what;
        // Only the leading problem is compared, since a level can have more: "S 3 1 1" also
        // reports its last block. The check above keeps front() off an empty list.
        const LevelProblem& first = verdict.diagnosis.problems.front();
        EXPECT_EQ(first.kind, c.kind) << c.what;
        std::vector<std::pair<int, int>> squares;
        // The comparison below is ordered, so the cells must come in file order as well as being
        // the right ones.
        for (int cell : first.cells) squares.push_back(Square(grid, cell));
        EXPECT_EQ(squares, c.squares) << c.what;
        EXPECT_EQ(first.text, c.text) << c.what;
    }
}

TEST(LevelDiagnosis, CountsThePassesABlockCanGetAndTheFewestBlocksAnyGameLeaves) {
    LevelGrid grid = Parse("S 3 1 1\n");
    LevelDiagnosis d = JudgeLevel(grid).diagnosis;
    // The only opening swipe, R, crosses the 3-hp block once and breaks both the start and the
    // third block. The character is then stranded on the last block, which gives one problem for
    // each of the two blocks left.
    ASSERT_EQ(d.problems.size(), 2u);
    EXPECT_EQ(d.problems[0].needed, 3);
    EXPECT_EQ(d.problems[0].possible, 1);
    EXPECT_EQ(d.problems[1].text,
              "No game ever slides the character off the block at row 1, column 4, so it never breaks.");

    // Every block breaks in some game, but never all in the same one.
    grid = Parse("1 2 1\n1 S 1\n");
    d = JudgeLevel(grid).diagnosis;
    ASSERT_EQ(d.problems.size(), 1u);
    EXPECT_EQ(d.problems[0].kind, LevelProblemKind::TooManyLeft);
    // For this kind the field holds the fewest blocks left, not passes. U, L, R, D is one such
    // game: it ends on the lower right block with the lower left one untouched, because the broken
    // start separates them.
    EXPECT_EQ(d.problems[0].possible, 2);
    EXPECT_EQ(d.problems[0].text,
              "Each block can be broken, but not all in one game: every order of swipes leaves at least 2 "
              "breakable blocks.");

    // A search stopped at its limit proves nothing, and the verdict claims nothing; an island proves
    // the level unsolvable before any search.
    VerdictOptions options;
    options.maxStates = 50;
    const LevelVerdict limited = JudgeLevel(Parse("S 9 9 9 9 9 9\n9 9 9 9 9 9 9\n9 9 9 9 9 9 9\n"), options);
    EXPECT_EQ(limited.solve.status, SolveStatus::GaveUp);
    EXPECT_TRUE(limited.diagnosis.problems.empty());
    VerdictOptions fewBytes;
    fewBytes.maxBytes = 100'000;
    const LevelVerdict bounded = JudgeLevel(Parse("S 9 9 9 9 9 9\n9 9 9 9 9 9 9\n9 9 9 9 9 9 9\n"), fewBytes);
    EXPECT_EQ(bounded.solve.status, SolveStatus::GaveUp);
    EXPECT_LE(bounded.solve.bytesUsed, fewBytes.maxBytes);
    // A search that gave up yields neither steps nor reasons, so callers must tell it from an
    // unsolvable level by the status.
    EXPECT_TRUE(bounded.diagnosis.problems.empty() && bounded.steps.empty());
    const LevelVerdict island =
        JudgeLevel(Parse("S 9 9 9 9 9 9\n9 9 9 9 9 9 9\n9 9 9 9 9 9 9 . 1\n"), options);
    // These are the options that gave up above, so the 50-state limit has no say when a block is
    // cut off.
    EXPECT_EQ(island.solve.status, SolveStatus::Unsolvable);
    EXPECT_EQ(island.solve.statesExplored, 0u);
    ASSERT_EQ(island.diagnosis.problems.size(), 1u);
    EXPECT_EQ(island.diagnosis.problems[0].kind, LevelProblemKind::OutOfReach);
}

}  // namespace
