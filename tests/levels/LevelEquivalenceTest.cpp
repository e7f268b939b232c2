// Same puzzle by state graph: stretched, turned and mirrored fields are the same puzzle, a change of hit
// points or of a swipe's effect is not, and the exact check refuses graphs the invariant cannot split.
#include "levels/LevelEquivalence.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Vantrel::Levels;

namespace {

LevelGrid Parse(const std::string& text) {
    auto grid = ParseFieldText(text, "test.level");
    EXPECT_TRUE(grid.has_value()) << text;
    return grid.value_or(LevelGrid{});
}

StateGraph Graph(size_t states, const std::vector<std::pair<uint32_t, uint32_t>>& moves,
                 const std::vector<uint32_t>& won) {
    StateGraph g;
    g.won.assign(states, 0);
    for (uint32_t w : won) g.won[w] = 1;
    g.firstChild.push_back(0);
    for (size_t s = 0; s < states; ++s) {
        for (const auto& [from, to] : moves)
            if (from == s) g.children.push_back(to);
        g.firstChild.push_back(static_cast<uint32_t>(g.children.size()));
    }
    return g;
}

struct SameCase {
    const char* label;
    const char* a;
    const char* b;
    Sameness expected;
};

class SamePuzzleTable : public testing::TestWithParam<SameCase> {};

TEST_P(SamePuzzleTable, Answers) {
    const SameCase& c = GetParam();
    EXPECT_EQ(SamePuzzle(Parse(c.a), Parse(c.b)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SamePuzzleTable,
    testing::Values(
        SameCase{"RingStretched", "S 1 1\n1 . 1\n1 1 1\n", "S 1 1 1\n1 . . 1\n1 . . 1\n1 1 1 1\n",
                 Sameness::Same},
        SameCase{"Mirrored", "S 1 1 1\n. . . 1\n1 1 1 1\n", "1 1 1 S\n1 . . .\n1 1 1 1\n", Sameness::Same},
        SameCase{"Turned", "S 1 1\n1 . 1\n1 1 2\n", "1 1 S\n1 . 1\n2 1 1\n", Sameness::Same},
        SameCase{"MoreHitPoints", "S 1 1\n1 . 1\n1 1 1\n", "S 1 1\n1 . 1\n1 1 2\n", Sameness::Different},
        SameCase{"AHardBlockStopsASlide", "S 1 1 1\n1 . . 1\n1 1 1 1\n", "S 1 1 1\n1 . . 1\n1 1 X 1\n",
                 Sameness::Different},
        SameCase{"CorridorAndSquare", "S 1 1 1\n", "S 1\n1 1\n", Sameness::Different}),
    [](const testing::TestParamInfo<SameCase>& info) { return std::string(info.param.label); });

TEST(SamePuzzle, TooBigWhenTheSearchPassesItsBudget) {
    GraderOptions tight;
    tight.maxBytes = 20'000;
    EXPECT_EQ(SamePuzzle(Parse("2 2 2 2 2\n2 2 2 2 2\n2 2 S2 2 2\n2 2 2 2 2\n"), Parse("S 1\n"), tight),
              Sameness::TooBig);
}

// Two states the invariant cannot tell apart (a choice of two mirror branches) need a guess the exact
// check has to confirm; an 8-cycle and two 4-cycles between the same layers look alike to colour
// refinement (every state has the same numbers of parents and children) yet are not the same.
TEST(SameStateGraph, ConfirmsSymmetricGraphsAndRefusesOnesTheInvariantCannotSplit) {
    const StateGraph branches = Graph(5, {{0, 1}, {0, 2}, {1, 3}, {2, 4}}, {3, 4});
    const StateGraph relabelled = Graph(5, {{0, 4}, {0, 2}, {4, 1}, {2, 3}}, {1, 3});
    EXPECT_EQ(SignatureOf(branches), SignatureOf(relabelled));
    EXPECT_TRUE(SameStateGraph(branches, relabelled));
    EXPECT_FALSE(SameStateGraph(branches, relabelled, 0)) << "no guess allowed: nothing proven";

    std::vector<std::pair<uint32_t, uint32_t>> top{{0, 1}, {0, 2}, {0, 3}, {0, 4}};
    auto with = [&](std::vector<std::pair<uint32_t, uint32_t>> layer) {
        layer.insert(layer.end(), top.begin(), top.end());
        return Graph(9, layer, {5, 6, 7, 8});
    };
    const StateGraph cycle8 = with({{1, 5}, {1, 6}, {2, 6}, {2, 7}, {3, 7}, {3, 8}, {4, 8}, {4, 5}});
    const StateGraph twoCycles4 = with({{1, 5}, {1, 6}, {2, 5}, {2, 6}, {3, 7}, {3, 8}, {4, 7}, {4, 8}});
    EXPECT_EQ(SignatureOf(cycle8), SignatureOf(twoCycles4));
    EXPECT_FALSE(SameStateGraph(cycle8, twoCycles4));
    EXPECT_TRUE(SameStateGraph(cycle8, cycle8));

    PuzzleIndex index;
    index.Add(cycle8, 7);
    EXPECT_FALSE(index.FindSame(twoCycles4).has_value());
    EXPECT_EQ(index.FindSame(cycle8), std::optional<size_t>(7));
}

}  // namespace
