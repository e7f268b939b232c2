/*
 * Checks a level's shape first, searches it only if that finds no problem, and then either
 * diagnoses it or replays the winning moves. The one search feeds both outcomes: its expanded
 * states go to the record the diagnosis reads, its moves to the replay.
 */
#include "levels/LevelVerdict.h"

namespace Vantrel::Levels {

LevelVerdict JudgeLevel(const LevelGrid& grid, const VerdictOptions& options) {
    LevelVerdict verdict;
    // A drawing often has an island or a boxed-in start for a while: no search is needed to say so.
    verdict.diagnosis.problems = ShapeProblems(grid);
    if (!verdict.diagnosis.problems.empty()) {
        verdict.solve.status = SolveStatus::Unsolvable;
        return verdict;
    }
    ReachRecord record(grid);
    SolverOptions solverOptions;
    solverOptions.maxStates = options.maxStates;
    solverOptions.maxBytes = options.maxBytes;
    solverOptions.onExpand = [&record](const FieldState& state) { record.See(state); };
    verdict.solve = SolveLevel(grid, solverOptions);
    if (verdict.solve.status == SolveStatus::Unsolvable) {
        verdict.diagnosis = DiagnoseLevel(grid, record);
        return verdict;
    }
    // A search that ended without an answer either way leaves both the steps and the diagnosis
    // empty.
    if (verdict.solve.status != SolveStatus::Solved) return verdict;

    const FieldModel model(grid);
    FieldState state = model.InitialState();
    for (SolverMove move : verdict.solve.moves) {
        VerdictStep step;
        step.move = move;
        // Read before ApplyMove, which advances the state in place.
        step.from = state.position;
        MoveResult result = model.ApplyMove(state, move);
        step.to = state.position;
        step.damaged = std::move(result.damaged);
        step.alive = model.AliveBaseCount(state);
        verdict.steps.push_back(std::move(step));
    }
    return verdict;
}

}  // namespace Vantrel::Levels
