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
    auto isBase = [&](int cell) {
        return cell >= 0 && grid.cells[static_cast<size_t>(cell)].type == LevelCellType::Base;
    };
    std::vector<int> queue{grid.startIndex};
    reached[static_cast<size_t>(grid.startIndex)] = true;
    while (!queue.empty()) {
        const int from = queue.back();
        queue.pop_back();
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

LevelDiagnosis DiagnoseLevel(const LevelGrid& grid, size_t maxStates) {
    LevelDiagnosis diagnosis;
    if (grid.startIndex < 0 || grid.cells.empty()) return diagnosis;
    const FieldModel model(grid);

    {
        bool moves = false;
        for (SolverMove move : ALL_SOLVER_MOVES) {
            FieldState state = model.InitialState();
            moves = moves || model.ApplyMove(state, move).outcome == MoveOutcome::Moved;
        }
        if (!moves) {
            diagnosis.problems.push_back({LevelProblemKind::Stuck,
                                          {grid.startIndex},
                                          0,
                                          0,
                                          "The character cannot move: every side of the start block is a "
                                          "hole, a Hard block or the edge of the field."});
            diagnosis.complete = true;
            diagnosis.statesExplored = 1;
            return diagnosis;
        }
    }

    const std::vector<bool> reach = ShapeReach(model);
    std::vector<int> outOfReach;
    for (size_t i = 0; i < grid.cells.size(); ++i)
        if (grid.cells[i].type == LevelCellType::Base && !reach[i]) outOfReach.push_back(static_cast<int>(i));
    if (!outOfReach.empty()) {
        std::string text = outOfReach.size() == 1
                               ? "The block at " + Where(grid, outOfReach[0]) +
                                     " can never be reached: no slide stops on or crosses it."
                               : Plural(outOfReach.size(), "block", "blocks") +
                                     " can never be reached (no slide stops on or crosses "
                                     "them), the first at " +
                                     Where(grid, outOfReach[0]) + ".";
        diagnosis.problems.push_back({LevelProblemKind::OutOfReach, outOfReach, 0, 0, text});
    }

    // The fewest hit points each block ever gets down to, and the fewest live blocks of any state.
    std::vector<uint8_t> leastHp;
    for (const auto& cell : grid.cells) leastHp.push_back(static_cast<uint8_t>(cell.hp));
    int leastAlive = std::numeric_limits<int>::max();
    diagnosis.complete = ExploreLevel(grid, maxStates, [&](const FieldState& state) {
        ++diagnosis.statesExplored;
        for (size_t i = 0; i < leastHp.size(); ++i) leastHp[i] = std::min(leastHp[i], state.hp[i]);
        leastAlive = std::min(leastAlive, model.AliveBaseCount(state));
    });
    if (!diagnosis.complete) return diagnosis;

    // Blocks that never break: some passes but too few, or never left at all.
    std::vector<int> partly, neverLeft;
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        if (grid.cells[i].type != LevelCellType::Base || !reach[i] || leastHp[i] == 0) continue;
        (leastHp[i] == grid.cells[i].hp ? neverLeft : partly).push_back(static_cast<int>(i));
    }
    // A game ends on one live block, so a single block that never breaks may be that one.
    if (partly.size() + neverLeft.size() + outOfReach.size() >= 2) {
        for (size_t n = 0; n < partly.size() && n < MAX_LISTED; ++n) {
            const int cell = partly[n];
            const int needed = grid.cells[static_cast<size_t>(cell)].hp;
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
        if (partly.size() > MAX_LISTED)
            diagnosis.problems.push_back(
                {LevelProblemKind::TooFewPasses,
                 std::vector<int>(partly.begin() + static_cast<std::ptrdiff_t>(MAX_LISTED), partly.end()), 0,
                 0,
                 Plural(partly.size() - MAX_LISTED, "more block gets", "more blocks get") +
                     " too few passes as well."});
        if (!neverLeft.empty()) {
            const int needed = grid.cells[static_cast<size_t>(neverLeft[0])].hp;
            diagnosis.problems.push_back(
                {LevelProblemKind::TooFewPasses, neverLeft, needed, 0,
                 neverLeft.size() == 1 ? "No game ever slides the character off the block at " +
                                             Where(grid, neverLeft[0]) + ", so it never breaks."
                                       : "No game ever slides the character off " +
                                             Plural(neverLeft.size(), "block", "blocks") + " (the first at " +
                                             Where(grid, neverLeft[0]) + "), so they never break."});
        }
    } else if (outOfReach.empty()) {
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
