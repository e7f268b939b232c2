// The rules of play on a parsed level grid, and a breadth-first search for the fewest swipes that win it.
// Owns a compact model of the field (no scene objects), shared by the solver, autoplay and tools.
// Every swipe is taken as its own finger hold, so a swipe off the field is always a fall.
#pragma once
#include "levels/LevelGrid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel::Levels {

// Same values as the game's move direction.
enum class SolverMove : uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };
inline constexpr SolverMove ALL_SOLVER_MOVES[] = {SolverMove::Left, SolverMove::Right, SolverMove::Top,
                                                  SolverMove::Bottom};

// Tokens: L (-X), R (+X), U (Top, +Z, toward the first grid line), D (Bottom).
char MoveToken(SolverMove move);
std::optional<SolverMove> MoveFromToken(std::string_view token);
std::string MovesToString(const std::vector<SolverMove>& moves);  // "R U L"; empty for no moves
// Whitespace-separated tokens; no value (and no log line) on an unknown token.
std::optional<std::vector<SolverMove>> ParseMoves(std::string_view text);

// Live state of a field: where the character stands and the hit points of every block.
struct FieldState {
    int position = 0;         // index into LevelGrid::cells
    std::vector<uint8_t> hp;  // per cell; 0 = dead (a gap). Hard blocks keep theirs.
    bool operator==(const FieldState&) const = default;
};

enum class MoveOutcome {
    Moved,    // the character slid to `destination`; every block it left lost one hit point
    Blocked,  // a Hard block right next to the character: a zero-length move, nothing changes
    Fall,     // no live block next to the character: the character falls off and the level is lost
};

// What one slide did; the blocks it left are reported through Slide's `left` list when asked for.
struct SlideResult {
    MoveOutcome outcome = MoveOutcome::Fall;
    int killed = 0;  // blocks that broke (lost their last hit point)
};

struct MoveResult {
    MoveOutcome outcome = MoveOutcome::Fall;
    int destination = -1;      // cell index the character ends on (its own for Blocked, -1 for Fall)
    std::vector<int> damaged;  // cells that lost a hit point, in the order they were left
    int killed = 0;            // how many of them broke
};

class FieldModel {
public:
    explicit FieldModel(const LevelGrid& grid);

    const LevelGrid& Grid() const { return _grid; }
    FieldState InitialState() const;
    // Neighbouring cell index one grid step away, or -1 where the square is empty or off the grid.
    int Neighbour(int cell, SolverMove move) const {
        return _neighbours[static_cast<size_t>(cell) * 4 + static_cast<size_t>(move)];
    }
    // The grid's one rule of a swipe, which every search and tool of the level rules plays by: the
    // character slides to the farthest free block in `move`'s direction and every block it leaves loses
    // a hit point. A Hard block right next to it gives Blocked, no live block gives Fall; both leave
    // `state` as it was. `left`, when given, is cleared and receives the cells left, in order; without
    // it nothing is allocated, so a search can call this for every state it expands.
    SlideResult Slide(FieldState& state, SolverMove move, std::vector<int>* left = nullptr) const;
    // Slide, reporting the destination and the blocks left.
    MoveResult ApplyMove(FieldState& state, SolverMove move) const;
    bool IsHard(int cell) const { return _isHard[static_cast<size_t>(cell)] != 0; }
    int AliveBaseCount(const FieldState& state) const;
    // Won when fewer than two live Base blocks remain (normally only the one under the character).
    bool IsWon(const FieldState& state) const { return AliveBaseCount(state) < 2; }

private:
    LevelGrid _grid;
    std::vector<int> _neighbours;  // 4 per cell, indexed by SolverMove
    std::vector<uint8_t> _isHard;  // per cell
};

enum class SolveStatus { Solved, Unsolvable, GaveUp };

// What a search may hold of the states it has reached (packed states, their links and its table)
// before it gives up and calls the level too big to decide: the bound that keeps a tool's memory in
// hand, whatever the size of the field.
inline constexpr size_t DEFAULT_MAX_SEARCH_BYTES = size_t{512} << 20;
inline constexpr size_t NO_STATE_LIMIT = static_cast<size_t>(-1);

struct SolverOptions {
    size_t maxStates = NO_STATE_LIMIT;  // distinct states kept before the search gives up
    size_t maxBytes = DEFAULT_MAX_SEARCH_BYTES;
    // Sees every state the search expands, the start first; for an unsolvable level that is every state
    // the level can reach. Tools that explain a level listen here instead of searching a second time.
    std::function<void(const FieldState&)> onExpand;
};

struct SolveResult {
    SolveStatus status = SolveStatus::Unsolvable;
    std::vector<SolverMove> moves;  // fewest swipes when solved; empty when the start is already won
    size_t statesExplored = 0;      // distinct states reached, the start included
    size_t bytesUsed = 0;           // the most the search held of its states at once
};

SolveResult SolveLevel(const LevelGrid& grid, const SolverOptions& options = {});

}  // namespace Vantrel::Levels
