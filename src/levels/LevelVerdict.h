// The verdict on a level as a designer draws it: whether it can be won, in how few swipes, the winning
// line of play step by step (where the character goes, what each swipe breaks), and when it cannot be
// won, why, from one search at most. It runs the solver and the rules of FieldModel; it shows nothing
// and stores nothing.
#pragma once
#include "levels/LevelDiagnosis.h"
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"

#include <cstddef>
#include <vector>

namespace Vantrel::Levels {

struct VerdictStep {
    SolverMove move = SolverMove::Left;
    int from = 0;              // cell index the swipe starts on
    int to = 0;                // cell index it ends on
    std::vector<int> damaged;  // cells that lost a hit point, in the order they were left
    int alive = 0;             // breakable blocks left after the swipe
};

struct VerdictOptions {
    size_t maxStates = 2'000'000;  // bounds the search for the fewest swipes
    size_t maxBytes = DEFAULT_MAX_SEARCH_BYTES;
};

struct LevelVerdict {
    // The search's answer. A level whose shape already proves it unsolvable is not searched at all:
    // Unsolvable with no states explored.
    SolveResult solve;
    std::vector<VerdictStep> steps;  // the fewest-swipe solution replayed; empty unless solved
    LevelDiagnosis diagnosis;        // only for an unsolvable level
};

LevelVerdict JudgeLevel(const LevelGrid& grid, const VerdictOptions& options = {});

}  // namespace Vantrel::Levels
