// Why a level cannot be won, in terms a designer can act on: the character cannot move at all, blocks
// it can never get onto, blocks it cannot leave as often as their hit points ask, or no order of swipes
// that breaks enough of them in one game. Every claim is proven: by the shape of the field, or by
// having seen every state the level can reach. It judges no level that can be won.
#pragma once
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vantrel::Levels {

enum class LevelProblemKind {
    Stuck,         // no swipe from the start block moves the character
    OutOfReach,    // no slide ever stops on or crosses these blocks
    TooFewPasses,  // the block is left at most `possible` times in any game, and needs `needed`
    TooManyLeft,   // each block can be broken, but any game leaves at least `possible` of them
};

struct LevelProblem {
    LevelProblemKind kind = LevelProblemKind::Stuck;
    std::vector<int> cells;  // indices into LevelGrid::cells
    int needed = 0;
    int possible = 0;
    std::string text;  // one sentence for the designer
};

struct LevelDiagnosis {
    std::vector<LevelProblem> problems;  // empty when nothing could be proven
    bool complete = false;               // every reachable state was seen
};

// What a search saw of every state it expanded: the fewest hit points each block got down to and the
// fewest live blocks of any state. Fed from the solver (SolverOptions::onExpand), so a level the
// solver proves unsolvable is explained without a second search.
class ReachRecord {
public:
    explicit ReachRecord(const LevelGrid& grid);
    void See(const FieldState& state);
    const std::vector<uint8_t>& LeastHp() const { return _leastHp; }
    int LeastAlive() const { return _leastAlive; }
    size_t States() const { return _states; }

private:
    std::vector<uint8_t> _isBase;
    std::vector<uint8_t> _leastHp;
    int _leastAlive;
    size_t _states = 0;
};

// What the field's shape alone proves for a level not already won: the character cannot move, or
// blocks are out of reach. Either makes the level unsolvable without any search.
std::vector<LevelProblem> ShapeProblems(const LevelGrid& grid);

// Every reason a level is unsolvable, given the record of a search that saw all its states: the shape's
// first, then blocks that get too few passes, or how many blocks any game leaves at least.
LevelDiagnosis DiagnoseLevel(const LevelGrid& grid, const ReachRecord& everyState);

}  // namespace Vantrel::Levels
