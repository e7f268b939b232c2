// The level reader and the solver on any text: never a crash, every level the reader accepts is one
// the game can play (a start block, two breakable blocks, a pitch of at least 1), and every answer
// of the solver replays to a win on the same field.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"

using namespace Vantrel::Levels;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto grid = ParseLevelText(text, "fuzz.level");
    if (!grid) return 0;
    FuzzSupport::Check(grid->startIndex >= 0 && grid->StartCell().isStart, "an accepted level has its start");
    FuzzSupport::Check(grid->BaseBlockCount() >= LevelGrid::MIN_BREAKABLE_BLOCKS, "two breakable blocks");
    FuzzSupport::Check(grid->pitch >= LevelGrid::MIN_PITCH, "pitch of at least 1");
    FuzzSupport::Check(grid->width <= LevelGrid::MAX_SIDE && grid->height <= LevelGrid::MAX_SIDE, "size");

    SolverOptions options;
    options.maxStates = 20000;  // big enough for every shipped level, small enough for many inputs
    const SolveResult result = SolveLevel(*grid, options);
    if (result.status != SolveStatus::Solved) return 0;
    const FieldModel model(*grid);
    FieldState state = model.InitialState();
    FuzzSupport::Check(!model.IsWon(state), "an accepted level is not won before its first swipe");
    for (SolverMove move : result.moves)
        FuzzSupport::Check(model.ApplyMove(state, move).outcome == MoveOutcome::Moved, "every move slides");
    FuzzSupport::Check(model.IsWon(state), "the answer wins");
    return 0;
}
