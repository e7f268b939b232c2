// Why a level cannot be won, in terms a designer can act on: the character cannot move at all, blocks
// it can never get onto, blocks it cannot leave as often as their hit points ask, or no order of swipes
// that breaks enough of them in one game. Every claim is proven: by the shape of the field, or by
// having seen every state the level can reach. It judges no level that can be won.
#pragma once
#include "levels/LevelGrid.h"

#include <cstddef>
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
    std::vector<LevelProblem> problems;  // empty when nothing could be proven within the limit
    bool complete = false;               // every reachable state was seen
    size_t statesExplored = 0;
};

// For a level the solver found unsolvable. `maxStates` bounds the exploration behind the pass counts;
// past it only what the field's shape proves is reported.
LevelDiagnosis DiagnoseLevel(const LevelGrid& grid, size_t maxStates);

}  // namespace Vantrel::Levels
