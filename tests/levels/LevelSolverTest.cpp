#include "levels/LevelSolver.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>

using namespace Vantrel::Levels;

namespace {

// Uses ParseFieldText because some fields here, such as "S", have a single breakable block, which
// ParseLevelText refuses. A text that fails to parse is recorded as a failure, and the caller goes
// on with an empty grid.
LevelGrid Parse(const std::string& text) {
    auto grid = ParseFieldText(text, "test.level");
    EXPECT_TRUE(grid.has_value()) << text;
    return grid ? *grid : LevelGrid{};
}

// Replays moves one by one; every move must slide the character, and the last must win.
void ExpectWinningReplay(const LevelGrid& grid, const std::vector<SolverMove>& moves) {
    const FieldModel model(grid);
    FieldState state = model.InitialState();
    for (size_t i = 0; i < moves.size(); ++i) {
        // Winning before the last move would mean the answer has spare swipes at its end. A failed
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_FALSE(model.IsWon(state)) << "already won before move " << i;
        ASSERT_EQ(model.ApplyMove(state, moves[i]).outcome, MoveOutcome::Moved) << "move " << i;
    }
    EXPECT_TRUE(model.IsWon(state));
}

TEST(SolverMoves, TokensRoundTrip) {
    EXPECT_EQ(MovesToString({SolverMove::Right, SolverMove::Top, SolverMove::Left, SolverMove::Bottom}),
              "R U L D");
    EXPECT_EQ(MovesToString({}), "");
    EXPECT_EQ(ParseMoves("  R\tU  L D\n"), (std::vector<SolverMove>{SolverMove::Right, SolverMove::Top,
                                                                    SolverMove::Left, SolverMove::Bottom}));
    // An empty text is a valid answer of no moves, which differs from the empty optional returned
    // for bad text below.
    EXPECT_EQ(ParseMoves(""), std::vector<SolverMove>{});
    // Tokens need whitespace between them, and lower case is not accepted. One bad token refuses
    // the whole text, even after a good one.
    EXPECT_FALSE(ParseMoves("R UL").has_value());
    EXPECT_FALSE(ParseMoves("R r").has_value());
}

TEST(FieldModelMove, RunEndsAtGapDeadBlockOrHardAndDamagesEveryBlockLeft) {
    // Cells in file order: 0=X 1=S 2=1 3=2 4=1 5=.gap 6=1
    const LevelGrid grid = Parse("X S 1 2 1 . 1\n");
    const FieldModel model(grid);

    FieldState state = model.InitialState();
    MoveResult r = model.ApplyMove(state, SolverMove::Right);
    EXPECT_EQ(r.outcome, MoveOutcome::Moved);
    EXPECT_EQ(r.destination, 4);  // the gap ends the run, the destination is spared
    EXPECT_EQ(r.damaged, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(r.killed, 2);  // the 2-hp block survives its first crossing
    // One entry per block in file order, with none for the gap. The start and the next block drop
    // to 0, the 2-hp block to 1, and the Hard block, the destination and the block beyond the gap
    // keep their 1.
    EXPECT_EQ(state.hp, (std::vector<uint8_t>{1, 0, 0, 1, 1, 1}));

    // Back left: the dead block at cell 2 now ends the run like a gap.
    r = model.ApplyMove(state, SolverMove::Left);
    EXPECT_EQ(r.destination, 3);
    EXPECT_EQ(r.damaged, (std::vector<int>{4}));

    // Off the field, or into the dead block: a fall that changes nothing.
    const FieldState before = state;
    EXPECT_EQ(model.ApplyMove(state, SolverMove::Top).outcome, MoveOutcome::Fall);
    EXPECT_EQ(model.ApplyMove(state, SolverMove::Left).outcome, MoveOutcome::Fall);
    EXPECT_EQ(state, before);

    // A Hard block right next to the character: a zero-length move with no damage.
    FieldState atStart = model.InitialState();
    r = model.ApplyMove(atStart, SolverMove::Left);
    EXPECT_EQ(r.outcome, MoveOutcome::Blocked);
    EXPECT_EQ(r.destination, 1);
    EXPECT_TRUE(r.damaged.empty());
    EXPECT_EQ(atStart, model.InitialState());
}

TEST(FieldModelMove, TopIsTowardTheFirstGridLine) {
    // One block per line, so the cell indices equal the rows: Top from the start at 1 must reach
    // 0, and Bottom must reach 2.
    const LevelGrid grid = Parse("1\nS\n1\n");
    const FieldModel model(grid);
    FieldState state = model.InitialState();
    EXPECT_EQ(model.ApplyMove(state, SolverMove::Top).destination, 0);
    // Starts over, since the first slide broke the start block and moved the character away from
    // it.
    state = model.InitialState();
    EXPECT_EQ(model.ApplyMove(state, SolverMove::Bottom).destination, 2);
}

TEST(FieldModelWin, HardBlocksNeverCount) {
    const LevelGrid grid = Parse("X S X\n. X .\n");
    const FieldModel model(grid);
    // The field is won when one Base block is left, the one under the character, not when none is
    // left. The three Hard blocks do not enter the count.
    EXPECT_EQ(model.AliveBaseCount(model.InitialState()), 1);
    EXPECT_TRUE(model.IsWon(model.InitialState()));
}

// One field with its expected result. For a status other than Solved only the status and the
// explored count are checked, so swipes and uniqueMoves are then mere fillers.
struct SolveCase {
    const char* label;
    const char* grid;
    SolveStatus status;
    int swipes;               // fewest swipes when solved
    const char* uniqueMoves;  // the only shortest answer, when there is just one; else nullptr
};

class SolverTable : public testing::TestWithParam<SolveCase> {};

TEST_P(SolverTable, FewestSwipes) {
    const SolveCase& c = GetParam();
    const LevelGrid grid = Parse(c.grid);
    const SolveResult result = SolveLevel(grid);
    ASSERT_EQ(result.status, c.status);
    // At least one state is counted even when the field is already won at the start.
    EXPECT_GE(result.statesExplored, 1u);
    if (c.status != SolveStatus::Solved) return;
    EXPECT_EQ(static_cast<int>(result.moves.size()), c.swipes) << MovesToString(result.moves);
    if (c.uniqueMoves) {
        EXPECT_EQ(MovesToString(result.moves), c.uniqueMoves);
    }
    // Proves the answers that have no unique form: with the length already checked, a replay that
    // wins shows the moves are a shortest solution.
    ExpectWinningReplay(grid, result.moves);
}

// HardStopper: R leaves S, crosses one block and stops in column 2 against X, then U reaches the
// last block. TwoHpCrossedThenStoodOn: R breaks the start, takes the 2 down to 1 and lands on the
// last block; L breaks that one and ends on the former 2, the only block left. TwoHpLeftTwice: U,
// L, R steps off the middle block once and crosses it once, which uses up its 2 points.
INSTANTIATE_TEST_SUITE_P(
    Fields, SolverTable,
    testing::Values(SolveCase{"OneSwipe", "S 1\n", SolveStatus::Solved, 1, "R"},
                    SolveCase{"LongRunIsOneSwipe", "1 1 1 S\n", SolveStatus::Solved, 1, "L"},
                    SolveCase{"AlreadyWon", "S\n", SolveStatus::Solved, 0, ""},
                    SolveCase{"AlreadyWonBesideHard", "X S X\n", SolveStatus::Solved, 0, ""},
                    SolveCase{"Corner", "S 1\n. 1\n", SolveStatus::Solved, 2, "R D"},
                    SolveCase{"Loop", "1 1\nS 1\n", SolveStatus::Solved, 3, nullptr},
                    // Without the stopper the run overshoots the turn and breaks the corner block on the way.
                    SolveCase{"HardStopper", ". . 1 .\nS 1 1 X\n", SolveStatus::Solved, 2, "R U"},
                    SolveCase{"NoStopper", ". . 1 .\nS 1 1 1\n", SolveStatus::Unsolvable, 0, nullptr},
                    // The block broken on the way out is a gap on the way back.
                    SolveCase{"DeadBlockGap", "1 S 1\n", SolveStatus::Unsolvable, 0, nullptr},
                    SolveCase{"TwoHpCrossedThenStoodOn", "S 2 1\n", SolveStatus::Solved, 2, "R L"},
                    SolveCase{"TwoHpStart", "S2 1\n", SolveStatus::Solved, 2, "R L"},
                    SolveCase{"TwoHpLeftTwice", "1 2 1\n. S .\n", SolveStatus::Solved, 3, nullptr},
                    SolveCase{"ThreeHpLeftThrice", "1 3 1\n. S .\n", SolveStatus::Solved, 4, nullptr},
                    SolveCase{"Unreachable", "S . 1\n", SolveStatus::Unsolvable, 0, nullptr},
                    SolveCase{"WalledIn", "1 X S X 1\n", SolveStatus::Unsolvable, 0, nullptr}),
    [](const testing::TestParamInfo<SolveCase>& info) { return std::string(info.param.label); });

// Either limit stops the search short of an answer, with no more held than the byte budget; a win
// found within the limits is still a win, and a generous budget decides the same field.
TEST(Solver, GivesUpAtTheStateLimitOrTheByteBudgetAndHoldsNoMore) {
    const LevelGrid grid = Parse(
        "2 2 2 2 2\n"
        "2 2 2 2 2\n"
        "2 2 S2 2 2\n"
        "2 2 2 2 2\n"
        "2 2 2 2 2\n");
    struct Case {
        const char* label;
        size_t maxStates;
        size_t maxBytes;
    };
    for (const Case& c :
         {Case{"states", 50, DEFAULT_MAX_SEARCH_BYTES}, Case{"bytes", NO_STATE_LIMIT, 200'000},
          Case{"below the first table", NO_STATE_LIMIT, 1000}}) {
        SCOPED_TRACE(c.label);
        SolverOptions options;
        options.maxStates = c.maxStates;
        options.maxBytes = c.maxBytes;
        const SolveResult result = SolveLevel(grid, options);
        EXPECT_EQ(result.status, SolveStatus::GaveUp);
        EXPECT_TRUE(result.moves.empty());
        EXPECT_LE(result.bytesUsed, c.maxBytes);
        if (c.maxStates != NO_STATE_LIMIT) {
            EXPECT_EQ(result.statesExplored, c.maxStates);
        }
    }
    SolverOptions roomy;
    roomy.maxBytes = 200'000;
    const SolveResult small = SolveLevel(Parse("S 1 1\n1 . 1\n1 1 1\n"), roomy);
    EXPECT_EQ(small.status, SolveStatus::Solved);
    EXPECT_EQ(small.moves.size(), 4u);
}

// A plain breadth-first search over whole states, to catch faults in the packed state encoding.
int ReferenceFewestSwipes(const LevelGrid& grid) {
    const FieldModel model(grid);
    // Keyed by the position and the full list of hit points, so two different states can never
    // share a key.
    std::map<std::pair<int, std::vector<uint8_t>>, int> depth;
    std::deque<FieldState> queue;
    const FieldState start = model.InitialState();
    if (model.IsWon(start)) return 0;
    depth[{start.position, start.hp}] = 0;
    queue.push_back(start);
    while (!queue.empty()) {
        const FieldState s = queue.front();
        queue.pop_front();
        const int d = depth[{s.position, s.hp}];
        for (SolverMove move : ALL_SOLVER_MOVES) {
            FieldState n = s;
            // A fall or a blocked move leaves the state as it was, so it leads nowhere new.
            if (model.ApplyMove(n, move).outcome != MoveOutcome::Moved) continue;
            // The emplace fails for a state already seen. States leave the queue in order of
            // depth, so the first depth stored for a state is its smallest.
            if (!depth.emplace(std::make_pair(n.position, n.hp), d + 1).second) continue;
            // A win can be returned as soon as it is found, without queueing it: no state still
            // waiting can lead to a win in fewer swipes.
            if (model.IsWon(n)) return d + 1;
            queue.push_back(n);
        }
    }
    // Reached when the queue runs dry. It always does, because each slide takes a hit point from
    // at least the block it leaves.
    return -1;
}

TEST(Solver, MatchesPlainSearchOnRandomFields) {
    // The fixed seed makes each run test the same 300 fields, with sides from 2 to 5, so a failure
    // can be repeated.
    std::mt19937 rng(20240611);
    int solvedCount = 0;
    for (int n = 0; n < 300; ++n) {
        const int w = 2 + static_cast<int>(rng() % 4);
        const int h = 2 + static_cast<int>(rng() % 4);
        const int startCol = static_cast<int>(rng() % static_cast<unsigned>(w));
        const int startRow = static_cast<int>(rng() % static_cast<unsigned>(h));
        std::string text;
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const unsigned roll = rng() % 20;
                // Of 20 equally likely rolls, 4 give a hole, 2 a Hard block, 3 a 2-hp block, 1 a
                // 3-hp block and 10 a plain one.
                const char* cell = roll < 4 ? "." : roll < 6 ? "X" : roll < 9 ? "2" : roll < 10 ? "3" : "1";
                // The start replaces whatever was rolled for its square, so each field has exactly
                // one. The same roll decides its strength: 7 of the 20 values divide by 3 and give
                // S2.
                if (c == startCol && r == startRow) cell = roll % 3 == 0 ? "S2" : "S";
                text += cell;
                text += c + 1 < w ? ' ' : '\n';
            }
        }
        const LevelGrid grid = Parse(text);
        const SolveResult result = SolveLevel(grid);
        const int expected = ReferenceFewestSwipes(grid);
        SCOPED_TRACE(text);
        if (expected < 0) {
            // GaveUp would fail here too: on fields this small the solver has to finish its
            // search.
            EXPECT_EQ(result.status, SolveStatus::Unsolvable);
            continue;
        }
        ++solvedCount;
        ASSERT_EQ(result.status, SolveStatus::Solved);
        EXPECT_EQ(static_cast<int>(result.moves.size()), expected);
        ExpectWinningReplay(grid, result.moves);
    }
    EXPECT_GT(solvedCount, 20);  // the sample must exercise the solved path, not only dead ends
}

}  // namespace
