/*
 * Grades a level by walking its whole state graph. GradeLevel runs a breadth-first search that
 * stores each distinct state once, with its facts in vectors that share the state's index. It then
 * reads the results off that graph in passes: the shallowest win, the number of shortest
 * solutions, the states that can no longer win, and the forced swipes along one solution.
 * DifficultyScore combines these at the end, so it must run after the other fields are filled.
 */
#include "levels/LevelGrader.h"

#include "levels/LevelStateSpace.h"

#include <array>
#include <cmath>
#include <limits>

namespace Vantrel::Levels {

using namespace StateSpace;

namespace {

constexpr uint32_t NO_STATE = std::numeric_limits<uint32_t>::max();

// Compares before adding, because an unsigned sum would wrap round to a small number.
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

LevelMechanics FindMechanics(const LevelGrid& grid) {
    LevelMechanics m;
    std::vector<uint8_t> filled(static_cast<size_t>(grid.width * grid.height), 0);
    for (const auto& cell : grid.cells) {
        filled[static_cast<size_t>(cell.row * grid.width + cell.col)] = 1;
        m.hardBlocks |= cell.type == LevelCellType::Hard;
        m.hitPoints |= cell.type == LevelCellType::Base && cell.hp > 1;
    }
    auto at = [&](int col, int row) { return filled[static_cast<size_t>(row * grid.width + col)] != 0; };
    // An empty square counts as a hole when blocks, Hard ones included, lie on both sides in its
    // row or column: the gap in "1 . 1" does, the one in "1 1 ." alone does not. One hole settles
    // the question, so both loops stop there.
    for (int row = 0; row < grid.height && !m.holes; ++row) {
        for (int col = 0; col < grid.width && !m.holes; ++col) {
            if (at(col, row)) continue;
            bool left = false, right = false, up = false, down = false;
            for (int c = 0; c < col; ++c) left |= at(c, row);
            for (int c = col + 1; c < grid.width; ++c) right |= at(c, row);
            for (int r = 0; r < row; ++r) up |= at(col, r);
            for (int r = row + 1; r < grid.height; ++r) down |= at(col, r);
            m.holes = (left && right) || (up && down);
        }
    }
    return m;
}

double DifficultyScore(const LevelGrade& g) {
    // For 8 swipes, 1000 states, a dead end ratio of 0.4, branching 2, 10 solutions and 2
    // mechanics this is 20 + 18 + 12 + 8 - 4 + 6 = 60. The inner max calls keep log10 away from
    // zero.
    const double raw =
        2.5 * g.fewestSwipes + 6.0 * std::log10(static_cast<double>(std::max<size_t>(g.states, 1))) +
        30.0 * g.deadEndRatio + 4.0 * g.branching -
        4.0 * std::log10(static_cast<double>(std::max<uint64_t>(g.solutions, 1))) + 3.0 * g.mechanics.Count();
    return std::round(std::max(0.0, raw) * 10.0) / 10.0;
}

LevelGrade GradeLevel(const LevelGrid& grid, const GraderOptions& options) {
    LevelGrade grade;
    grade.mechanics = FindMechanics(grid);
    if (grid.startIndex < 0 || grid.cells.empty()) {
        grade.status = GradeStatus::Unsolvable;
        return grade;
    }

    const FieldModel model(grid);
    const StateCodec codec(grid);
    std::vector<uint8_t> isHard;
    for (const auto& cell : grid.cells) isHard.push_back(cell.type == LevelCellType::Hard ? 1 : 0);
    const size_t maxStates = std::clamp<size_t>(options.maxStates, 1, MAX_STATE_INDEX);

    // Breadth first over every reachable state. Won states end the level, so they are not expanded.
    // Alongside each state: its depth, how many shortest move sequences reach it, its remaining hit
    // points (every swipe lowers them, so the graph has no cycles) and the states its swipes lead to.
    StateSet seen(codec.Words());
    std::vector<uint16_t> depth, hpLeft;
    std::vector<uint64_t> paths;
    std::vector<uint8_t> won;
    std::vector<std::array<uint32_t, 4>> children;
    std::vector<uint64_t> packed(codec.Words());

    // Stores a state or finds it again. The vectors grow only for new states and in step with
    // `seen`, so an index from Insert is valid in all of them.
    auto add = [&](const FieldState& state, int alive, uint32_t parent, SolverMove move, uint16_t d,
                   uint64_t p) -> std::pair<size_t, bool> {
        codec.Encode(state, packed.data());
        const auto [index, isNew] = seen.Insert(packed.data(), parent, move);
        if (isNew) {
            depth.push_back(d);
            paths.push_back(p);
            won.push_back(alive < 2 ? 1 : 0);
            children.push_back({NO_STATE, NO_STATE, NO_STATE, NO_STATE});
            int total = 0;
            for (size_t i = 0; i < state.hp.size(); ++i) total += isHard[i] ? 0 : state.hp[i];
            hpLeft.push_back(static_cast<uint16_t>(total));
        } else if (depth[index] == d) {
            // Another shortest way in: parents with 2 and 3 paths give 5. Every state of one depth
            // is expanded before the next depth, so a state's count is complete by the time it is
            // passed on.
            paths[index] = SaturatingAdd(paths[index], p);
        }
        return {index, isNew};
    };

    FieldState current = model.InitialState();
    add(current, model.AliveBaseCount(current), 0, SolverMove::Left, 0, 1);
    FieldState next = current;
    size_t expanded = 0, changingMoves = 0;
    for (size_t head = 0; head < seen.Size(); ++head) {
        if (won[head]) continue;
        codec.Decode(seen.At(head), current);
        const int alive = model.AliveBaseCount(current);
        ++expanded;
        for (SolverMove move : ALL_SOLVER_MOVES) {
            // Slide changes `next` in place, so it is reset from `current` before each direction.
            next.position = current.position;
            std::copy(current.hp.begin(), current.hp.end(), next.hp.begin());
            const int killed = Slide(model, isHard, next, move);
            if (killed < 0) continue;
            ++changingMoves;
            const auto [index, isNew] = add(next, alive - killed, static_cast<uint32_t>(head), move,
                                            static_cast<uint16_t>(depth[head] + 1), paths[head]);
            children[head][static_cast<size_t>(move)] = static_cast<uint32_t>(index);
            // The limit is tested after the insert, so a limit of 20,000 gives up on state 20,001.
            // The facts gathered so far are partial and are not reported.
            if (isNew && seen.Size() > maxStates) {
                grade.status = GradeStatus::GaveUp;
                grade.states = maxStates;
                return grade;
            }
        }
    }
    const size_t count = seen.Size();
    grade.states = count;

    // Fewest swipes: the shallowest won state; every won state at that depth ends a shortest solution.
    size_t firstWin = NO_STATE;
    for (size_t i = 0; i < count; ++i) {
        if (!won[i]) continue;
        if (firstWin == NO_STATE || depth[i] < depth[firstWin]) firstWin = i;
    }
    if (firstWin == NO_STATE) {
        grade.status = GradeStatus::Unsolvable;
        grade.deadEndRatio = 1.0;
        grade.branching = expanded ? static_cast<double>(changingMoves) / static_cast<double>(expanded) : 0.0;
        return grade;
    }
    for (size_t i = 0; i < count; ++i)
        if (won[i] && depth[i] == depth[firstWin]) grade.solutions = SaturatingAdd(grade.solutions, paths[i]);

    // Which states can still win: children always hold fewer hit points, so visit by rising hit points.
    int maxHp = 0;
    for (uint16_t hp : hpLeft) maxHp = std::max<int>(maxHp, hp);
    // A counting sort. Counts are stored one slot up, so the running sums give each hit point
    // total its first place in `order`. Totals 3, 1, 3 give starts of 0 for total 1 and 1 for
    // total 3, and the states come out as 1, 0, 2.
    std::vector<uint32_t> byHp(static_cast<size_t>(maxHp) + 2, 0);
    for (uint16_t hp : hpLeft) ++byHp[static_cast<size_t>(hp) + 1];
    for (size_t i = 1; i < byHp.size(); ++i) byHp[i] += byHp[i - 1];
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) order[byHp[hpLeft[i]]++] = static_cast<uint32_t>(i);
    std::vector<uint8_t> canWin(count, 0);
    size_t deadEnds = 0;
    for (uint32_t s : order) {
        bool ok = won[s] != 0;
        // The children come earlier in `order`, so their canWin values are already settled.
        for (uint32_t c : children[s]) ok = ok || (c != NO_STATE && canWin[c]);
        canWin[s] = ok ? 1 : 0;
        deadEnds += ok ? 0 : 1;
    }

    std::vector<SolverMove> moves;
    // Follows parents back to state 0, the start, and so yields the moves last to first. If the
    // start is already won, the list stays empty.
    for (size_t i = firstWin; i != 0; i = seen.Parent(i)) moves.push_back(seen.MoveInto(i));
    std::reverse(moves.begin(), moves.end());
    size_t at = 0;
    for (SolverMove move : moves) {
        // Counts directions that change the field, even when two of them lead to the same state.
        int options = 0;
        for (uint32_t c : children[at]) options += c != NO_STATE ? 1 : 0;
        grade.forcedMoves += options == 1 ? 1 : 0;
        at = children[at][static_cast<size_t>(move)];
    }

    grade.status = GradeStatus::Graded;
    grade.fewestSwipes = static_cast<int>(moves.size());
    grade.solution = std::move(moves);
    grade.deadEndRatio = static_cast<double>(deadEnds) / static_cast<double>(count);
    grade.branching = expanded ? static_cast<double>(changingMoves) / static_cast<double>(expanded) : 0.0;
    grade.difficulty = DifficultyScore(grade);
    return grade;
}

}  // namespace Vantrel::Levels
