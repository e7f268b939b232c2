/*
 * Explains an unwinnable level by joining two sources of proof: the field's layout and the minima
 * a search recorded. ReachRecord is fed one state at a time through See; once the search has
 * finished, DiagnoseLevel takes the layout's problems first and then reads the record for blocks
 * that cannot be broken, or for too many left over. ShapeProblems also works alone, before any
 * search. Cell indices refer to the same grid throughout, so a record and the grid it is judged
 * with must belong together.
 */
#include "levels/LevelDiagnosis.h"

#include "levels/LevelSolver.h"

#include <algorithm>
#include <limits>

namespace Vantrel::Levels {
namespace {

// Blocks beyond this many are summed up in a sentence instead of listed one by one.
constexpr size_t MAX_LISTED = 6;

std::string Where(const LevelGrid& grid, int cell) {
    const auto& c = grid.cells[static_cast<size_t>(cell)];
    return "row " + std::to_string(c.row + 1) + ", column " + std::to_string(c.col + 1);
}

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Squares the character could ever stand on or slide across, from the field's shape alone: a slide
// runs over an unbroken line of Base blocks, and since any of them may have broken by then it can end
// on each. A block outside this set is out of reach in every game.
std::vector<bool> ShapeReach(const FieldModel& model) {
    const LevelGrid& grid = model.Grid();
    std::vector<bool> reached(grid.cells.size(), false);
    // A negative neighbour index ends a line just as a cell that is not Base does, and must be
    // tested before the cell is read.
    auto isBase = [&](int cell) {
        return cell >= 0 && grid.cells[static_cast<size_t>(cell)].type == LevelCellType::Base;
    };
    std::vector<int> queue{grid.startIndex};
    reached[static_cast<size_t>(grid.startIndex)] = true;
    while (!queue.empty()) {
        const int from = queue.back();
        queue.pop_back();
        // The walk goes on past squares already marked, because an unmarked one may lie behind
        // them. Marking a square when it is queued means it is queued once, so the loop ends, and
        // the order of the queue has no effect on the result.
        for (SolverMove move : ALL_SOLVER_MOVES)
            for (int next = model.Neighbour(from, move); isBase(next); next = model.Neighbour(next, move))
                if (!reached[static_cast<size_t>(next)]) {
                    reached[static_cast<size_t>(next)] = true;
                    queue.push_back(next);
                }
    }
    return reached;
}

}  // namespace

// Hit points start at their full value, so a block no state has damaged keeps it. Until See is
// called, LeastAlive is the largest int rather than a real count.
ReachRecord::ReachRecord(const LevelGrid& grid) : _leastAlive(std::numeric_limits<int>::max()) {
    for (const auto& cell : grid.cells) {
        _isBase.push_back(cell.type == LevelCellType::Base ? 1 : 0);
        _leastHp.push_back(static_cast<uint8_t>(cell.hp));
    }
}

void ReachRecord::See(const FieldState& state) {
    ++_states;
    int alive = 0;
    for (size_t i = 0; i < _leastHp.size(); ++i) {
        // Each block's minimum is kept on its own and may come from a different state than its
        // neighbour's. Two blocks of 1 hit point, each broken in a separate game, both show 0
        // here, although the fewest alive in one state is 1.
        _leastHp[i] = std::min(_leastHp[i], state.hp[i]);
        alive += _isBase[i] && state.hp[i] > 0 ? 1 : 0;
    }
    _leastAlive = std::min(_leastAlive, alive);
}

std::vector<LevelProblem> ShapeProblems(const LevelGrid& grid) {
    std::vector<LevelProblem> problems;
    if (grid.startIndex < 0 || grid.cells.empty()) return problems;
    const FieldModel model(grid);
    // A level won at the start has nothing to explain, even if it has no possible move or has
    // blocks out of reach.
    if (model.IsWon(model.InitialState())) return problems;

    bool moves = false;
    for (SolverMove move : ALL_SOLVER_MOVES) {
        // Slide works on the state it is given, so each direction starts from a fresh copy of the
        // initial one.
        FieldState state = model.InitialState();
        moves = moves || model.Slide(state, move).outcome == MoveOutcome::Moved;
    }
    if (!moves) {
        problems.push_back(
            {LevelProblemKind::Stuck,
             {grid.startIndex},
             0,
             0,
             "The character cannot move: every side of the start block is a hole, a Hard block "
             "or the edge of the field."});
        // Stuck is returned alone, because every other Base block would be out of reach for the
        // same reason. DiagnoseLevel relies on this when it looks just at the first problem.
        return problems;
    }

    const std::vector<bool> reach = ShapeReach(model);
    std::vector<int> outOfReach;
    for (size_t i = 0; i < grid.cells.size(); ++i)
        if (grid.cells[i].type == LevelCellType::Base && !reach[i]) outOfReach.push_back(static_cast<int>(i));
    if (!outOfReach.empty())
        problems.push_back(
            {LevelProblemKind::OutOfReach, outOfReach, 0, 0,
             outOfReach.size() == 1
                 ? "The block at " + Where(grid, outOfReach[0]) +
                       " can never be reached: no slide stops on or crosses it."
                 : Plural(outOfReach.size(), "block", "blocks") +
                       " can never be reached (no slide stops on or crosses them), the first at " +
                       Where(grid, outOfReach[0]) + "."});
    return problems;
}

LevelDiagnosis DiagnoseLevel(const LevelGrid& grid, const ReachRecord& everyState) {
    LevelDiagnosis diagnosis;
    // Completeness is taken from the caller, not checked: with a record from a search that stopped
    // early, a block still above 0 would prove nothing.
    diagnosis.complete = true;
    diagnosis.problems = ShapeProblems(grid);
    if (grid.startIndex < 0 || grid.cells.empty()) return diagnosis;
    if (!diagnosis.problems.empty() && diagnosis.problems[0].kind == LevelProblemKind::Stuck)
        return diagnosis;
    const FieldModel model(grid);
    // The reach is worked out again so that blocks already reported as out of reach stay off the
    // lists below, while still counting towards the two unbroken blocks that rule out a win.
    const std::vector<bool> reach = ShapeReach(model);
    const std::vector<uint8_t>& leastHp = everyState.LeastHp();
    size_t outOfReach = 0;
    for (size_t i = 0; i < grid.cells.size(); ++i)
        outOfReach += grid.cells[i].type == LevelCellType::Base && !reach[i] ? 1 : 0;

    // Blocks that never break: some passes but too few, or never left at all.
    std::vector<int> partly, neverLeft;
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        // A least value of 0 means some game breaks the block. Of the rest, one still at its full
        // hit points was never left, and any lower value means it got some passes but too few.
        if (grid.cells[i].type != LevelCellType::Base || !reach[i] || leastHp[i] == 0) continue;
        (leastHp[i] == grid.cells[i].hp ? neverLeft : partly).push_back(static_cast<int>(i));
    }
    // A game ends on one live block, so a single block that never breaks may be that one.
    if (partly.size() + neverLeft.size() + outOfReach >= 2) {
        for (size_t n = 0; n < partly.size() && n < MAX_LISTED; ++n) {
            const int cell = partly[n];
            const int needed = grid.cells[static_cast<size_t>(cell)].hp;
            // Hit points lost are passes made: a block of 3 that never gets below 1 can have 2
            // passes at most.
            const int possible = needed - leastHp[static_cast<size_t>(cell)];
            diagnosis.problems.push_back({LevelProblemKind::TooFewPasses,
                                          {cell},
                                          needed,
                                          possible,
                                          "The block at " + Where(grid, cell) + " needs " +
                                              Plural(static_cast<size_t>(needed), "pass", "passes") +
                                              " to break, but no game gives it more than " +
                                              std::to_string(possible) + "."});
        }
        // With 9 such blocks, six have their own sentence and this one covers the other 3. Its
        // needed and possible stay 0, since the blocks it groups may differ in both.
        if (partly.size() > MAX_LISTED)
            diagnosis.problems.push_back(
                {LevelProblemKind::TooFewPasses,
                 std::vector<int>(partly.begin() + static_cast<std::ptrdiff_t>(MAX_LISTED), partly.end()), 0,
                 0,
                 Plural(partly.size() - MAX_LISTED, "more block gets", "more blocks get") +
                     " too few passes as well."});
        if (!neverLeft.empty()) {
            // This is the first block's figure only; others in the list may have different hit
            // points, whereas the 0 passes hold for all of them.
            const int needed = grid.cells[static_cast<size_t>(neverLeft[0])].hp;
            diagnosis.problems.push_back(
                {LevelProblemKind::TooFewPasses, neverLeft, needed, 0,
                 neverLeft.size() == 1 ? "No game ever slides the character off the block at " +
                                             Where(grid, neverLeft[0]) + ", so it never breaks."
                                       : "No game ever slides the character off " +
                                             Plural(neverLeft.size(), "block", "blocks") + " (the first at " +
                                             Where(grid, neverLeft[0]) + "), so they never break."});
        }
    } else if (outOfReach == 0) {
        // This count comes from single states, so it shows what the separate minima cannot: blocks
        // that break in different games but not together.
        const int leastAlive = everyState.LeastAlive();
        diagnosis.problems.push_back({LevelProblemKind::TooManyLeft,
                                      {},
                                      0,
                                      leastAlive,
                                      "Each block can be broken, but not all in one game: every order of "
                                      "swipes leaves at least " +
                                          std::to_string(leastAlive) + " breakable blocks."});
    }
    return diagnosis;
}

}  // namespace Vantrel::Levels
