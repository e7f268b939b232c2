/*
 * Searches every state a level can reach, breadth first, and turns the resulting graph into
 * numbers: fewest swipes, solution count, dead ends, choices and two difficulty scores. GradeLevel
 * drives it: the grid alone gives the mechanics, then the search stores each state with a small
 * record of depth, hit points, path count and children, and later passes read those records
 * without sliding again. The order matters: dead ends need the whole graph, the walk along the
 * solution needs the dead ends, and the scores need all of these. Reaching the state or byte limit
 * ends the grading early.
 */
#include "levels/LevelGrader.h"

#include "levels/LevelStateSpace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Vantrel::Levels {

using namespace StateSpace;

namespace {

// Marks a missing child. All its bits are set, so filling a record's child words with ones clears
// every child at once.
constexpr uint32_t NO_STATE = std::numeric_limits<uint32_t>::max();

// Compares before adding, because the sum itself would wrap: with b = 5, an a above the maximum
// minus 5 gives the maximum. A wrapped path count would make a huge number of solutions look tiny.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

}  // namespace

std::vector<std::string> LevelMechanics::Names() const {
    std::vector<std::string> names;
    if (holes) names.emplace_back(MECHANIC_NAMES[0]);
    if (hardBlocks) names.emplace_back(MECHANIC_NAMES[1]);
    if (hitPoints) names.emplace_back(MECHANIC_NAMES[2]);
    return names;
}

namespace {

// Empty squares with blocks on both sides of them in their row or their column.
std::vector<uint8_t> HoleSquares(const LevelGrid& grid) {
    // Occupied squares are marked first, so a lookup below is one read instead of a scan of the
    // cell list. Cells must lie inside width by height, as the index is not checked.
    std::vector<uint8_t> filled(static_cast<size_t>(grid.width * grid.height), 0);
    for (const auto& cell : grid.cells) filled[static_cast<size_t>(cell.row * grid.width + cell.col)] = 1;
    auto at = [&](int col, int row) { return filled[static_cast<size_t>(row * grid.width + col)] != 0; };
    std::vector<uint8_t> holes(filled.size(), 0);
    for (int row = 0; row < grid.height; ++row) {
        for (int col = 0; col < grid.width; ++col) {
            if (at(col, row)) continue;
            // Blocks count at any distance: in the row "1 . . 1" both middle squares are holes,
            // while the last square of "1 1 ." has nothing to its right and needs blocks above and
            // below it instead.
            bool left = false, right = false, up = false, down = false;
            for (int c = 0; c < col; ++c) left |= at(c, row);
            for (int c = col + 1; c < grid.width; ++c) right |= at(c, row);
            for (int r = 0; r < row; ++r) up |= at(col, r);
            for (int r = row + 1; r < grid.height; ++r) down |= at(col, r);
            holes[static_cast<size_t>(row * grid.width + col)] = (left && right) || (up && down) ? 1 : 0;
        }
    }
    return holes;
}

enum Beyond : uint8_t { BEYOND_NOTHING = 0, BEYOND_HARD = 1, BEYOND_HOLE = 2 };

// What lies one step past each cell in each direction, as far as mechanics go.
std::vector<uint8_t> BeyondCells(const LevelGrid& grid) {
    const std::vector<uint8_t> holes = HoleSquares(grid);
    // This order must match the numeric values of SolverMove, because GradeLevel indexes the table
    // with the move itself.
    static constexpr int DC[4] = {-1, 1, 0, 0};  // Left, Right, Top (toward row 0), Bottom
    static constexpr int DR[4] = {0, 0, -1, 1};
    // Four entries per cell, at cell index * 4 + direction: cell 3 toward the right is entry 13.
    std::vector<uint8_t> beyond(grid.cells.size() * 4, BEYOND_NOTHING);
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        for (int d = 0; d < 4; ++d) {
            const int c = grid.cells[i].col + DC[d], r = grid.cells[i].row + DR[d];
            if (c < 0 || r < 0 || c >= grid.width || r >= grid.height) continue;
            const int there = grid.CellIndexAt(c, r);
            uint8_t& b = beyond[i * 4 + static_cast<size_t>(d)];
            if (there >= 0)
                b = grid.cells[static_cast<size_t>(there)].type == LevelCellType::Hard ? BEYOND_HARD
                                                                                       : BEYOND_NOTHING;
            else
                b = holes[static_cast<size_t>(r * grid.width + c)] ? BEYOND_HOLE : BEYOND_NOTHING;
        }
    }
    return beyond;
}

}  // namespace

// Reports what the grid contains, whether or not a slide ever touches it. What the search really
// runs into is gathered apart, in mechanicsMet.
LevelMechanics FindMechanics(const LevelGrid& grid) {
    LevelMechanics m;
    for (const auto& cell : grid.cells) {
        m.hardBlocks |= cell.type == LevelCellType::Hard;
        m.hitPoints |= cell.type == LevelCellType::Base && cell.hp > 1;
    }
    const std::vector<uint8_t> holes = HoleSquares(grid);
    m.holes = std::find(holes.begin(), holes.end(), 1) != holes.end();
    return m;
}

// Raising states and solutions to at least 1 keeps log10 off zero. Example: 10 swipes, 1000
// states, half of them dead ends, branching 2, one solution and one mechanic give 25 + 18 + 15 + 8
// - 0 + 3 = 69.
double DifficultyScore(const LevelGrade& g) {
    const double raw =
        2.5 * g.fewestSwipes + 6.0 * std::log10(static_cast<double>(std::max<size_t>(g.states, 1))) +
        30.0 * g.deadEndRatio + 4.0 * g.branching -
        4.0 * std::log10(static_cast<double>(std::max<uint64_t>(g.solutions, 1))) + 3.0 * g.mechanics.Count();
    return std::round(std::max(0.0, raw) * 10.0) / 10.0;
}

// Needs forcedShare and the step counts filled in beforehand. Example: 2 traps, 3 decisions,
// forced share 0.4, 1000 states, dead-end ratio 0.5, 10 solutions and one mechanic met give 16 +
// 12 + 6 + 12 + 10 - 3 + 3 = 56.
double ChoiceDifficultyScore(const LevelGrade& g) {
    const double raw = 8.0 * g.trapSteps + 4.0 * g.decisionSteps + 10.0 * (1.0 - g.forcedShare) +
                       4.0 * std::log10(static_cast<double>(std::max<size_t>(g.states, 1))) +
                       20.0 * g.deadEndRatio -
                       3.0 * std::log10(static_cast<double>(std::max<uint64_t>(g.solutions, 1))) +
                       3.0 * g.mechanicsMet.Count();
    return std::round(std::max(0.0, raw) * 10.0) / 10.0;
}

// Sorts indices rather than values, so each rank can be put back at its value's own place. For 5,
// 3, 3 the ranks are 2, 0.5, 0.5 and the result is about -0.87.
double RankCorrelationWithPlace(const std::vector<double>& values) {
    const size_t n = values.size();
    if (n < 2) return 0.0;
    std::vector<size_t> byValue(n);
    for (size_t i = 0; i < n; ++i) byValue[i] = i;
    std::stable_sort(byValue.begin(), byValue.end(),
                     [&](size_t a, size_t b) { return values[a] < values[b]; });
    std::vector<double> rank(n);
    // Each round takes one run of equal values, from..to in sorted order, and gives all of it the
    // middle rank: a tie over ranks 0 and 1 gets 0.5.
    for (size_t from = 0; from < n;) {
        size_t to = from;
        while (to + 1 < n && values[byValue[to + 1]] == values[byValue[from]]) ++to;
        for (size_t k = from; k <= to; ++k) rank[byValue[k]] = (static_cast<double>(from) + to) / 2.0;
        from = to + 1;
    }
    // Pearson's correlation of the ranks with the places.
    const double mean = (static_cast<double>(n) - 1.0) / 2.0;
    double covariance = 0, rankSpread = 0, placeSpread = 0;
    for (size_t i = 0; i < n; ++i) {
        const double place = static_cast<double>(i) - mean, r = rank[i] - mean;
        covariance += place * r;
        rankSpread += r * r;
        placeSpread += place * place;
    }
    // All values equal leave no spread in the ranks, and the division would be by zero.
    return rankSpread == 0 ? 0.0 : covariance / std::sqrt(rankSpread * placeSpread);
}

namespace {

// What the grader keeps beside each packed state, in the state set's payload words.
struct GradeNode {
    // Word 0 packs depth in bits 0-15, hit points left in bits 16-31 and the won flag in bit 32;
    // word 1 counts paths; words 2 and 3 hold four 32-bit child indices, two per word.
    static constexpr size_t WORDS = 4;
    static uint16_t Depth(const uint64_t* p) { return static_cast<uint16_t>(p[0]); }
    static uint16_t HpLeft(const uint64_t* p) { return static_cast<uint16_t>(p[0] >> 16); }
    static bool Won(const uint64_t* p) { return (p[0] >> 32) & 1; }
    static uint64_t& Paths(uint64_t* p) { return p[1]; }
    static uint64_t Paths(const uint64_t* p) { return p[1]; }
    static uint32_t Child(const uint64_t* p, size_t move) {
        return static_cast<uint32_t>(p[2 + move / 2] >> (32 * (move % 2)));
    }
    static void SetChild(uint64_t* p, size_t move, uint32_t child) {
        // The old half is masked out before the new index goes in: it starts as all ones, so a
        // plain OR would leave it NO_STATE.
        const int shift = static_cast<int>(32 * (move % 2));
        uint64_t& w = p[2 + move / 2];
        w = (w & ~(uint64_t{0xFFFFFFFF} << shift)) | (static_cast<uint64_t>(child) << shift);
    }
    static void Init(uint64_t* p, uint16_t depth, uint16_t hpLeft, bool won, uint64_t paths) {
        p[0] = depth | (static_cast<uint64_t>(hpLeft) << 16) | (static_cast<uint64_t>(won) << 32);
        p[1] = paths;
        p[2] = p[3] = ~uint64_t{0};  // every child NO_STATE
    }
};

// Bytes per state of the passes after the search: the visiting order and the can-still-win marks.
constexpr size_t TAIL_BYTES = sizeof(uint32_t) + sizeof(uint8_t);

}  // namespace

LevelGrade GradeLevel(const LevelGrid& grid, const GraderOptions& options) {
    LevelGrade grade;
    grade.mechanics = FindMechanics(grid);
    // Mechanics are already set here, so even a grid without a start reports them.
    if (grid.startIndex < 0 || grid.cells.empty()) {
        grade.status = GradeStatus::Unsolvable;
        return grade;
    }

    const FieldModel model(grid);
    const StateCodec codec(grid);

    // Breadth first over every reachable state. Won states end the level, so they are not expanded.
    // Alongside each state: its depth, how many shortest move sequences reach it, its remaining hit
    // points (every swipe lowers them, so the graph has no cycles) and the states its swipes lead to.
    StateSet seen(codec.Words(), GradeNode::WORDS, options.maxBytes, std::max<size_t>(options.maxStates, 1),
                  TAIL_BYTES);
    std::vector<uint64_t> packed(codec.Words()), child(codec.Words());
    std::vector<int> left;
    const std::vector<uint8_t> beyond = BeyondCells(grid);
    LevelMechanics& met = grade.mechanicsMet;
    // Leaves the mechanics, and whatever mechanicsMet has gathered so far, in the returned grade.
    auto gaveUp = [&] {
        grade.status = GradeStatus::GaveUp;
        grade.states = seen.Size();
        grade.bytesUsed = seen.PeakBytes();
        return grade;
    };

    FieldState current = model.InitialState();
    codec.Encode(current, packed.data());
    // The start has no parent, so 0 and Left are fillers; the walk back along the solution stops
    // at index 0 before reading them.
    if (seen.Insert(packed.data(), 0, SolverMove::Left).first == StateSet::FULL) return gaveUp();
    {
        int total = 0;
        // Hard blocks are left out because they lose no hit points; the total has to fall with
        // every swipe.
        for (size_t i = 0; i < current.hp.size(); ++i)
            total += model.IsHard(static_cast<int>(i)) ? 0 : current.hp[i];
        GradeNode::Init(seen.Payload(0), 0, static_cast<uint16_t>(total), model.IsWon(current), 1);
    }
    size_t expanded = 0, changingMoves = 0;
    // The set doubles as the queue: new states are appended behind head, so they are expanded in
    // order of depth.
    for (size_t head = 0; head < seen.Size(); ++head) {
        // This pointer is still used after the Insert calls below, so stored payloads must not
        // move while the set grows.
        uint64_t* node = seen.Payload(head);
        if (GradeNode::Won(node)) continue;
        const uint64_t* at = seen.At(head);
        codec.Decode(at, current);
        const int alive = model.AliveBaseCount(current);
        const uint16_t depth = GradeNode::Depth(node);
        ++expanded;
        for (SolverMove move : ALL_SOLVER_MOVES) {
            const SlideResult slide = Expand(model, codec, current, at, move, child.data(), left);
            // A blocked swipe leads to no new state, yet the player has met the Hard block, so it
            // is noted before the move is skipped.
            if (slide.outcome == MoveOutcome::Blocked) met.hardBlocks = true;
            if (slide.outcome != MoveOutcome::Moved) continue;
            ++changingMoves;
            // The slide ends one step past the last block left. What lies beyond that end tells
            // whether a Hard block or a hole stopped it.
            const int end = model.Neighbour(left.back(), move);
            const uint8_t past = beyond[static_cast<size_t>(end) * 4 + static_cast<size_t>(move)];
            met.hardBlocks |= past == BEYOND_HARD;
            met.holes |= past == BEYOND_HOLE;
            for (size_t k = 0; k < left.size() && !met.hitPoints; ++k)
                met.hitPoints = current.hp[static_cast<size_t>(left[k])] > 1;
            const auto [index, isNew] = seen.Insert(child.data(), static_cast<uint32_t>(head), move);
            if (index == StateSet::FULL) return gaveUp();
            uint64_t* reached = seen.Payload(index);
            if (isNew) {
                GradeNode::Init(reached, static_cast<uint16_t>(depth + 1),
                                static_cast<uint16_t>(GradeNode::HpLeft(node) - left.size()),
                                alive - slide.killed < 2, GradeNode::Paths(node));
            } else if (GradeNode::Depth(reached) == depth + 1) {
                // A state met again at the same depth gains this parent's paths: parents with 2
                // and 3 paths give 5. Longer routes add nothing. The parent's own count is final
                // by now, since the whole depth before it has been expanded.
                GradeNode::Paths(reached) = SaturatingAdd(GradeNode::Paths(reached), GradeNode::Paths(node));
            }
            // Swipes that are blocked or fall never get here, so their child stays NO_STATE.
            GradeNode::SetChild(node, static_cast<size_t>(move), static_cast<uint32_t>(index));
        }
    }
    const size_t count = seen.Size();
    grade.states = count;
    grade.bytesUsed = seen.PeakBytes();
    auto nodeOf = [&](size_t i) { return seen.Payload(i); };

    // Fewest swipes: the shallowest won state; every won state at that depth ends a shortest solution.
    size_t firstWin = NO_STATE;
    // The strict comparison keeps the earliest won state among equals, which makes the reported
    // solution repeatable.
    for (size_t i = 0; i < count; ++i) {
        if (!GradeNode::Won(nodeOf(i))) continue;
        if (firstWin == NO_STATE || GradeNode::Depth(nodeOf(i)) < GradeNode::Depth(nodeOf(firstWin)))
            firstWin = i;
    }
    if (firstWin == NO_STATE) {
        grade.status = GradeStatus::Unsolvable;
        grade.deadEndRatio = 1.0;
        grade.branching = expanded ? static_cast<double>(changingMoves) / static_cast<double>(expanded) : 0.0;
        return grade;
    }
    const uint16_t fewest = GradeNode::Depth(nodeOf(firstWin));
    for (size_t i = 0; i < count; ++i)
        if (GradeNode::Won(nodeOf(i)) && GradeNode::Depth(nodeOf(i)) == fewest)
            grade.solutions = SaturatingAdd(grade.solutions, GradeNode::Paths(nodeOf(i)));

    // Which states can still win: children always hold fewer hit points, so visit by rising hit points.
    int maxHp = 0;
    for (size_t i = 0; i < count; ++i) maxHp = std::max<int>(maxHp, GradeNode::HpLeft(nodeOf(i)));
    // Counting sort by hit points. For 3, 1, 1, 0 the running sums are 0, 1, 3, 3, 4, so the state
    // with 0 goes to slot 0, those with 1 to slots 1 and 2, and the one with 3 to slot 3.
    std::vector<uint32_t> byHp(static_cast<size_t>(maxHp) + 2, 0);
    for (size_t i = 0; i < count; ++i) ++byHp[static_cast<size_t>(GradeNode::HpLeft(nodeOf(i))) + 1];
    for (size_t i = 1; i < byHp.size(); ++i) byHp[i] += byHp[i - 1];
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) order[byHp[GradeNode::HpLeft(nodeOf(i))]++] = static_cast<uint32_t>(i);
    std::vector<uint8_t> canWin(count, 0);
    size_t deadEnds = 0;
    // A state wins if it is won or if one child can win. One pass is enough, because children come
    // earlier in this order and their marks are settled.
    for (uint32_t s : order) {
        const uint64_t* node = nodeOf(s);
        bool ok = GradeNode::Won(node);
        for (size_t m = 0; m < 4; ++m) {
            const uint32_t c = GradeNode::Child(node, m);
            ok = ok || (c != NO_STATE && canWin[c]);
        }
        canWin[s] = ok ? 1 : 0;
        deadEnds += ok ? 0 : 1;
    }

    std::vector<SolverMove> moves;
    // Follows parents from the win to the start, which yields the moves last to first.
    for (size_t i = firstWin; i != 0; i = seen.Parent(i)) moves.push_back(seen.MoveInto(i));
    std::reverse(moves.begin(), moves.end());
    size_t at = 0;
    for (SolverMove move : moves) {
        // Replays the solution and sorts each step's swipes by canWin. With two winning and one
        // losing, the step counts as both a decision and a trap; forced means one choice in all.
        int choices = 0, winning = 0, losing = 0;
        for (size_t m = 0; m < 4; ++m) {
            const uint32_t c = GradeNode::Child(nodeOf(at), m);
            if (c == NO_STATE) continue;
            ++choices;
            (canWin[c] ? winning : losing) += 1;
        }
        grade.forcedMoves += choices == 1 ? 1 : 0;
        grade.decisionSteps += winning > 1 ? 1 : 0;
        grade.trapSteps += losing > 0 ? 1 : 0;
        at = GradeNode::Child(nodeOf(at), static_cast<size_t>(move));
    }

    grade.status = GradeStatus::Graded;
    // The length is read before the moves are moved out.
    grade.fewestSwipes = static_cast<int>(moves.size());
    grade.solution = std::move(moves);
    grade.deadEndRatio = static_cast<double>(deadEnds) / static_cast<double>(count);
    // A level won at the start expands no state, hence the guard.
    grade.branching = expanded ? static_cast<double>(changingMoves) / static_cast<double>(expanded) : 0.0;
    grade.forcedShare =
        grade.fewestSwipes == 0 ? 0.0 : static_cast<double>(grade.forcedMoves) / grade.fewestSwipes;
    // Both scores read the fields set above, so they come last.
    grade.difficulty = DifficultyScore(grade);
    grade.choiceDifficulty = ChoiceDifficultyScore(grade);
    return grade;
}

}  // namespace Vantrel::Levels
