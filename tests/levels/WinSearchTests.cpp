#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"
#include "levels/WinSearch.h"

using namespace Vantrel::Levels;

namespace {

WinSearch::Status RunToEnd(WinSearch& search, size_t* mostBytes = nullptr) {
    while (search.Step(5) == WinSearch::Status::Running)
        if (mostBytes) *mostBytes = std::max(*mostBytes, search.BytesHeld());
    return search.GetStatus();
}

// A square of 2-point blocks with Hard blocks on every fifth diagonal, the character in the middle.
std::string Square(int side) {
    std::ostringstream text;
    for (int row = 0; row < side; ++row) {
        for (int col = 0; col < side; ++col)
            text << (row == side / 2 && col == side / 2 ? "S " : (row + col) % 5 == 0 ? "X " : "2 ");
        text << "\n";
    }
    return text.str();
}

}  // namespace

// States of more than one 64-bit word, with hit points that straddle two words, still give the
// solver's verdict and fewest swipes.
TEST(WinSearch, StatesWiderThanAWordAgreeWithTheSolver) {
    const char* levels[] = {
        // 31 Base blocks of 2 or 3 bits after a 5-bit position: fields cross the first word's end.
        "S 3 2 3 2 3 2 3 2 3 2 3 2 3 2 3\n"
        "2 3 2 3 2 3 2 3 2 3 2 3 2 3 2 3\n",
        // A 9-point block (4 bits) at the word's end, Hard blocks left out of the packing.
        "S 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 9 1\n"
        "X . . . . . . . . . . . . . . . . . . . . . . . . . . . . X 1\n",
        // Unwinnable: the blocks past the Hard one are out of reach.
        "2 S 2 X 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n",
    };
    WinSearch search;
    for (const char* text : levels) {
        SCOPED_TRACE(text);
        const auto grid = ParseLevelText(text, "test.level");
        ASSERT_TRUE(grid.has_value());
        auto model = std::make_shared<FieldModel>(*grid);
        search.Start(model, model->InitialState(), 4'000'000, size_t{64} << 20);
        EXPECT_GT(search.WordsPerState(), 1u);
        const SolveResult solved = SolveLevel(*grid);
        ASSERT_NE(solved.status, SolveStatus::GaveUp);
        const WinSearch::Status status = RunToEnd(search);
        if (solved.status == SolveStatus::Solved) {
            ASSERT_EQ(status, WinSearch::Status::Winnable);
            EXPECT_EQ(search.FewestSwipes(), static_cast<int>(solved.moves.size()));
        } else {
            EXPECT_EQ(status, WinSearch::Status::Unwinnable);
        }
    }
}

// The cap is in bytes: a field whose states are large gives up within it instead of growing with it.
TEST(WinSearch, GivesUpWithinItsByteCap) {
    const auto grid = ParseLevelText(Square(15), "square.level");
    ASSERT_TRUE(grid.has_value());
    auto model = std::make_shared<FieldModel>(*grid);
    WinSearch search;
    for (size_t cap : {size_t{256} << 10, size_t{1} << 20}) {
        SCOPED_TRACE(cap);
        search.Start(model, model->InitialState(), 10'000'000, cap);
        size_t most = 0;
        EXPECT_EQ(RunToEnd(search, &most), WinSearch::Status::GaveUp);
        EXPECT_LE(most, cap);
        EXPECT_GT(most, cap / 2) << "the cap is used, not wasted";
        int releases = 0;
        while (search.ReleaseSome()) ++releases;
        EXPECT_GT(releases, 4) << "handed back a buffer at a time";
        EXPECT_EQ(search.BytesHeld(), 0u) << "a decided search lets all its buffers go";
    }
}
