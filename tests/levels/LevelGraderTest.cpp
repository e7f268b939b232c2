// The grader against a plain recursive search of the same rules, its hand-checked corner cases, the
// mechanics it names, likeness under rotation and mirroring, and the level writer's round trip.
#include "levels/LevelGrader.h"
#include "levels/LevelSymmetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Vantrel::Levels;

namespace {

// A text that does not parse marks the test as failed but still returns an empty grid, so the
// caller goes on without reading an empty optional.
LevelGrid Parse(const std::string& text) {
    auto grid = ParseLevelText(text, "test.level");
    EXPECT_TRUE(grid.has_value()) << text;
    return grid ? *grid : LevelGrid{};
}

// Reference: depth-first over FieldModel with a memo, written for clarity, not speed.
struct Reference {
    explicit Reference(const LevelGrid& grid) : model(grid) {}
    // toWin stays -1 and shortest stays 0 exactly while canWin is false.
    struct Node {
        bool canWin = false;
        int toWin = -1;         // fewest swipes to a win from here
        uint64_t shortest = 0;  // move sequences of that length
    };
    // Solves a state from the states its swipes lead to. The memo entry is written only after the
    // children are done, so the recursion relies on no series of swipes coming back to an earlier
    // state. The returned reference stays valid because std::map does not move its nodes when
    // others are inserted.
    const Node& Visit(const FieldState& s) {
        const auto key = std::make_pair(s.position, s.hp);
        if (auto it = memo.find(key); it != memo.end()) return it->second;
        Node node;
        if (model.IsWon(s)) {
            // A won state needs no swipes and has one way to do that, the empty sequence. It is
            // not expanded and not counted in open, so branching is an average over unwon states.
            node = {true, 0, 1};
        } else {
            int moves = 0;
            for (SolverMove m : ALL_SOLVER_MOVES) {
                FieldState next = s;
                // A swipe that does not end in Moved is no choice at all; next is a copy, so
                // whatever was tried on it is dropped.
                if (model.ApplyMove(next, m).outcome != MoveOutcome::Moved) continue;
                ++moves;
                const Node child = Visit(next);
                if (!child.canWin) continue;
                node.canWin = true;
                // A shorter way replaces the count, an equally short one adds to it. On the plain
                // ring, the first winning direction sets toWin to 4 with one sequence, and the
                // opposite one ties and makes it two.
                if (node.toWin < 0 || child.toWin + 1 < node.toWin) {
                    node.toWin = child.toWin + 1;
                    node.shortest = child.shortest;
                } else if (child.toWin + 1 == node.toWin) {
                    node.shortest += child.shortest;
                }
            }
            // Stuck states add 0 moves but still count as open, which pulls the average branching
            // down.
            changing += moves;
            ++open;
        }
        return memo.emplace(key, node).first->second;
    }
    FieldModel model;
    std::map<std::pair<int, std::vector<uint8_t>>, Node> memo;
    size_t changing = 0, open = 0;
};

// Three sources must agree on the same fields: the grader, the Reference search and, for the
// shortest length, SolveLevel.
TEST(LevelGrader, AgreesWithAPlainSearchOnHandAndRandomLevels) {
    std::vector<std::string> levels = {"S 1 1\n",
                                       "1 S 1\n",
                                       "S 1 1\n1 . 1\n1 1 1\n",
                                       "S 2 1\n",
                                       "1 . 1 1\n1 . S 1\n1 1 1 1\n",
                                       "S 1 X 1\n. 2 1 1\n1 1 . 2\n",
                                       "2 1 1 2\n1 S2 1 1\n2 1 X 1\n"};
    // The fixed seed gives the same 40 random fields on every run, so a failure can be repeated.
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int n = 0; n < 40; ++n) {
        std::string text;
        bool start = false;
        int breakable = 0;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // The low bits of such a generator repeat quickly, so the upper half is used. Of
                // the ten values, 0-2 make a hole, 3 a hard block, 4-5 a block of two hit points
                // and 6-9 a block of one.
                const uint32_t v = (next() >> 16) % 10;
                std::string cell = v < 3 ? "." : v < 4 ? "X" : v < 6 ? "2" : "1";
                breakable += cell != "." && cell != "X" ? 1 : 0;
                // The first breakable cell in reading order becomes the start and keeps its hit
                // points. It was already counted in breakable above, since the start block has to
                // be broken too.
                if (!start && cell != "." && cell != "X") {
                    cell = cell == "2" ? "S2" : "S";
                    start = true;
                }
                text += cell + " ";
            }
            text += "\n";
        }
        if (breakable >= 2) levels.push_back(text);  // a level file needs two blocks to break
    }
    for (const auto& text : levels) {
        SCOPED_TRACE(text);
        const LevelGrid grid = Parse(text);
        const LevelGrade grade = GradeLevel(grid);
        Reference ref(grid);
        // This visit fills memo, changing and open, so it must come before the comparisons below.
        // The result is copied into root.
        const auto root = ref.Visit(ref.model.InitialState());
        size_t deadEnds = 0;
        // A dead end is any reached state without a way to win, not just one without swipes; the
        // stuck states are a part of them.
        for (const auto& [key, node] : ref.memo) deadEnds += node.canWin ? 0 : 1;
        EXPECT_EQ(grade.states, ref.memo.size());
        EXPECT_DOUBLE_EQ(grade.deadEndRatio,
                         static_cast<double>(deadEnds) / static_cast<double>(ref.memo.size()));
        EXPECT_DOUBLE_EQ(grade.branching,
                         ref.open ? static_cast<double>(ref.changing) / static_cast<double>(ref.open) : 0.0);
        // Without a win there is no solution to replay, but the state count and ratios above have
        // already been compared.
        if (!root.canWin) {
            EXPECT_EQ(grade.status, GradeStatus::Unsolvable);
            EXPECT_EQ(grade.fewestSwipes, -1);
            continue;
        }
        ASSERT_EQ(grade.status, GradeStatus::Graded);
        EXPECT_EQ(grade.fewestSwipes, root.toWin);
        EXPECT_EQ(grade.solutions, root.shortest);
        EXPECT_EQ(grade.fewestSwipes, static_cast<int>(SolveLevel(grid).moves.size()));
        // The solution it gives wins in that many swipes; its steps are decisions, traps or forced as
        // the reference sees the swipes from each of them.
        FieldState s = ref.model.InitialState();
        int decisions = 0, traps = 0, forced = 0;
        // Walks the grader's solution from the start. The alternatives are tried on copies, and s
        // moves on only in the assertion at the end of the loop body.
        for (SolverMove m : grade.solution) {
            int choices = 0, winning = 0;
            for (SolverMove other : ALL_SOLVER_MOVES) {
                FieldState next = s;
                if (ref.model.ApplyMove(next, other).outcome != MoveOutcome::Moved) continue;
                ++choices;
                winning += ref.Visit(next).canWin ? 1 : 0;
            }
            // The three counts are not exclusive: with three choices of which two still win, the
            // step is both a decision and a trap. With a single choice on a winning path it is
            // forced and neither of the others.
            decisions += winning > 1 ? 1 : 0;
            traps += winning < choices ? 1 : 0;
            forced += choices == 1 ? 1 : 0;
            ASSERT_EQ(ref.model.ApplyMove(s, m).outcome, MoveOutcome::Moved);
        }
        EXPECT_TRUE(ref.model.IsWon(s));
        EXPECT_EQ(grade.decisionSteps, decisions);
        EXPECT_EQ(grade.trapSteps, traps);
        EXPECT_EQ(grade.forcedMoves, forced);
        EXPECT_EQ(grade.difficulty, DifficultyScore(grade));
        EXPECT_EQ(grade.choiceDifficulty, ChoiceDifficultyScore(grade));
    }
}

// Small fields whose numbers can be worked out on paper, and then the two limits that make the
// grader give up.
TEST(LevelGrader, HandCheckedCases) {
    // Two ways round a ring; a field with no way to win.
    const LevelGrade ring = GradeLevel(Parse("S 1 1\n1 . 1\n1 1 1\n"));
    EXPECT_EQ(ring.fewestSwipes, 4);
    EXPECT_EQ(ring.solutions, 2u);
    EXPECT_EQ(ring.deadEndRatio, 0.0);

    const LevelGrade stuck = GradeLevel(Parse("1 S 1\n"));
    EXPECT_EQ(stuck.status, GradeStatus::Unsolvable);
    // The start, the state after a left swipe and the one after a right swipe: the far block is
    // out of reach after either, so all three are dead ends and the ratio is 1.0.
    EXPECT_EQ(stuck.states, 3u);
    EXPECT_EQ(stuck.deadEndRatio, 1.0);
    EXPECT_EQ(stuck.difficulty, 0.0);

    // Over the limit: nothing is claimed beyond the mechanics.
    GraderOptions tight;
    // Five states are too few for this field. Mechanics must be filled in even so, while
    // fewestSwipes keeps its -1.
    tight.maxStates = 5;
    const LevelGrade big = GradeLevel(Parse("1 1 1 1\n1 S2 2 1\n1 2 2 1\n1 1 1 1\n"), tight);
    EXPECT_EQ(big.status, GradeStatus::GaveUp);
    EXPECT_EQ(big.fewestSwipes, -1);
    EXPECT_TRUE(big.mechanics.hitPoints);
    GraderOptions fewBytes;
    fewBytes.maxBytes = 100'000;
    const LevelGrade huge =
        GradeLevel(Parse("2 2 2 2 2\n2 2 2 2 2\n2 2 S2 2 2\n2 2 2 2 2\n2 2 2 2 2\n"), fewBytes);
    EXPECT_EQ(huge.status, GradeStatus::GaveUp);
    // Giving up has to happen before the memory is taken, so the reported use may not pass the
    // limit even on a failed search.
    EXPECT_LE(huge.bytesUsed, fewBytes.maxBytes);
}

// A mechanic counts as met only where the character runs into it; the ring's hole stops no slide.
TEST(LevelGrader, MechanicsMetAreThoseTheCharacterRunsInto) {
    // Flags are in the order holes, hard blocks, hit points. In the third field the hard block is
    // present but stops no slide, so it is not met; in the second it ends the first slide and is.
    struct Case {
        const char* text;
        LevelMechanics present, met;
    };
    const Case cases[] = {
        {"S 1 1\n1 . 1\n1 1 1\n", {true, false, false}, {false, false, false}},
        {"S 1 X\n", {false, true, false}, {false, true, false}},
        {"S 1\n. X\n", {false, true, false}, {false, false, false}},
        {"S 1 . 1\n1 1 1 1\n", {true, false, false}, {true, false, false}},
        {"S 2 1\n", {false, false, true}, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LevelGrade grade = GradeLevel(Parse(c.text));
        EXPECT_EQ(grade.mechanics, c.present);
        EXPECT_EQ(grade.mechanicsMet, c.met);
    }
}

// Scores hand-filled grades without any search. Each variant starts from a fresh copy of base with
// one field changed, so the difference in score comes from that field alone; the last one resets
// the whole grade and must score 0.
TEST(LevelGrader, ScoreRisesWithLengthDeadEndsAndMechanicsAndFallsWithManySolutions) {
    LevelGrade base;
    base.fewestSwipes = 10;
    base.states = 1000;
    base.solutions = 1;
    base.deadEndRatio = 0.5;
    base.branching = 1.0;
    const double d = DifficultyScore(base);
    auto with = [&](auto change) {
        LevelGrade g = base;
        change(g);
        return DifficultyScore(g);
    };
    EXPECT_GT(with([](LevelGrade& g) { g.fewestSwipes = 12; }), d);
    EXPECT_GT(with([](LevelGrade& g) { g.deadEndRatio = 0.9; }), d);
    EXPECT_GT(with([](LevelGrade& g) { g.mechanics.hardBlocks = true; }), d);
    EXPECT_LT(with([](LevelGrade& g) { g.solutions = 100; }), d);
    EXPECT_EQ(with([](LevelGrade& g) { g = LevelGrade{}; }), 0.0);
}

// What the catalogue's curve is checked by: ties share their mean rank, a flat or too short list says
// nothing.
TEST(LevelCurve, RankCorrelationWithThePlace) {
    // Ranks start at 0 and ties take the mean of their ranks. For {0, 0, 1, 1} the ranks lie -1,
    // -1, 1, 1 from their mean and the places -1.5, -0.5, 0.5, 1.5, which gives 4 / sqrt(4 * 5) =
    // 0.894427. A flat list has no spread to divide by, so 0 is expected.
    const struct {
        std::vector<double> values;
        double rho;
    } cases[] = {
        {{1, 2, 3, 4}, 1.0},
        {{4, 3, 2, 1}, -1.0},
        {{10, 20, 30, 1000}, 1.0},  // ranks, not sizes
        {{0, 0, 1, 1}, 0.894427},   // ties: ranks 0.5 0.5 2.5 2.5
        {{2, 1, 4, 3}, 0.6},
        {{5, 5, 5}, 0.0},
        {{7}, 0.0},
        {{}, 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(RankCorrelationWithPlace(c.values), c.rho, 1e-5);
}

// A gap counts when blocks lie on both sides of it in its row or in its column. The names are
// compared as a list, so their order is part of what is checked, and hit points on the start block
// count like those on any other.
TEST(LevelMechanicsNames, HolesAreGapsBetweenBlocksNotTheOutside) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"S 1 1\n. . 1\n", {}},                // the empty corner lies outside
        {"S 1 1\n1 . 1\n1 1 1\n", {"holes"}},  // a ring's middle
        {"S . 1\n", {"holes"}},                // a gap in a row
        {"S 1\n. 1\n1 1\n", {"holes"}},        // a gap in a column
        {"S X 1\n", {"hard_blocks"}},
        {"S2 1\n", {"hit_points"}},
        {"S 1 . 2\nX . . 1\n", {"holes", "hard_blocks", "hit_points"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindMechanics(Parse(c.text)).Names(), c.names);
    }
}

TEST(LevelLikeness, TurnsAndMirrorsAreAlikeButAnotherStartIsNot) {
    const std::string key = CanonicalKey(Parse("S 1 1\n. X 2\n"));
    const char* alike[] = {
        "1 1 S\n2 X .\n",               // mirrored left-right
        ". X 2\nS 1 1\n",               // mirrored top-bottom
        "2 X .\n1 1 S\n",               // half a turn
        "S .\n1 X\n1 2\n",              // mirrored on the diagonal
        ". . .\n\n. S 1 1\n. . X 2\n",  // shifted in its box
    };
    for (const char* text : alike) EXPECT_EQ(CanonicalKey(Parse(text)), key) << text;
    // Each of these three fields differs from the first in one thing: the start's place, the hit
    // points of a block, and a hard block turned into a plain one.
    EXPECT_NE(CanonicalKey(Parse("1 S 1\n. X 2\n")), key);
    EXPECT_NE(CanonicalKey(Parse("S 1 1\n. X 1\n")), key);
    EXPECT_NE(CanonicalKey(Parse("S 1 1\n. 1 2\n")), key);
}

// The written form is normalised: the header keys come out as name, hint, pitch whatever their
// order was, and holes at the end of a row are dropped. A row of holes keeps a single dot, because
// a blank line is skipped on reading and the level would lose a row.
TEST(LevelWriter, WrittenTextReadsBackAsTheSameLevel) {
    const LevelGrid grid =
        Parse("name: Round Trip\npitch: 1.5\nhint: swipe-right\n\n. S2 1\nX . 3\n. . .\n1\n");
    const std::string text = WriteLevelText(grid);
    EXPECT_EQ(text, "name: Round Trip\nhint: swipe-right\npitch: 1.5\n\n. S2 1\nX . 3\n.\n1\n");
    const LevelGrid back = Parse(text);
    EXPECT_EQ(back.name, grid.name);
    EXPECT_EQ(back.pitch, grid.pitch);
    EXPECT_EQ(back.height, grid.height);
    EXPECT_EQ(back.startIndex, grid.startIndex);
    // The sizes must match before the loop, which indexes both lists with one counter.
    ASSERT_EQ(back.cells.size(), grid.cells.size());
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        EXPECT_EQ(back.cells[i].col, grid.cells[i].col);
        EXPECT_EQ(back.cells[i].row, grid.cells[i].row);
        EXPECT_EQ(back.cells[i].hp, grid.cells[i].hp);
        EXPECT_EQ(back.cells[i].type, grid.cells[i].type);
    }
}

}  // namespace
