/*
 * Plays swipes on a fixed neighbour table and searches breadth-first for the shortest winning
 * sequence. FieldModel holds what stays constant during play, while FieldState carries the
 * position and hit points that Slide changes in place. SolveLevel packs each state into a
 * StateSet, whose insertion order is also the search queue, and rebuilds the answer from parent
 * links. Move tokens are converted separately, for text input and output.
 */
#include "levels/LevelSolver.h"

#include "levels/LevelStateSpace.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace Vantrel::Levels {

using namespace StateSpace;

char MoveToken(SolverMove move) {
    switch (move) {
        case SolverMove::Left:
            return 'L';
        case SolverMove::Right:
            return 'R';
        case SolverMove::Top:
            return 'U';
        case SolverMove::Bottom:
            return 'D';
    }
    return '?';
}

std::optional<SolverMove> MoveFromToken(std::string_view token) {
    if (token == "L") return SolverMove::Left;
    if (token == "R") return SolverMove::Right;
    if (token == "U") return SolverMove::Top;
    if (token == "D") return SolverMove::Bottom;
    return std::nullopt;
}

std::string MovesToString(const std::vector<SolverMove>& moves) {
    std::string out;
    for (SolverMove m : moves) {
        if (!out.empty()) out += ' ';
        out += MoveToken(m);
    }
    return out;
}

// One unknown token rejects the whole text, so `RU` without a space fails. Empty or blank text is
// valid and gives an empty list, matching what MovesToString writes for no moves.
std::optional<std::vector<SolverMove>> ParseMoves(std::string_view text) {
    std::vector<SolverMove> moves;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r') {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
            ++i;
        const auto move = MoveFromToken(text.substr(start, i - start));
        if (!move) return std::nullopt;
        moves.push_back(*move);
    }
    return moves;
}

FieldModel::FieldModel(const LevelGrid& grid) : _grid(grid) {
    // Squares off the grid are skipped below and keep this -1. Four consecutive entries per cell
    // rely on SolverMove having the values 0 to 3.
    _neighbours.assign(_grid.cells.size() * 4, -1);
    for (const auto& cell : _grid.cells) _isHard.push_back(cell.type == LevelCellType::Hard ? 1 : 0);
    // Dense square-to-cell table, so each neighbour is found without scanning the cells. In a grid
    // 3 wide, column 2 of row 1 is entry 1 * 3 + 2 = 5.
    std::vector<int> indexAt(static_cast<size_t>(_grid.width * _grid.height), -1);
    for (size_t i = 0; i < _grid.cells.size(); ++i)
        indexAt[static_cast<size_t>(_grid.cells[i].row * _grid.width + _grid.cells[i].col)] =
            static_cast<int>(i);
    for (size_t i = 0; i < _grid.cells.size(); ++i) {
        for (SolverMove move : ALL_SOLVER_MOVES) {
            int col = _grid.cells[i].col;
            int row = _grid.cells[i].row;
            switch (move) {
                case SolverMove::Left:
                    --col;
                    break;
                case SolverMove::Right:
                    ++col;
                    break;
                case SolverMove::Top:
                    --row;
                    break;  // the first grid line is the far (+Z) side
                case SolverMove::Bottom:
                    ++row;
                    break;
            }
            if (col < 0 || row < 0 || col >= _grid.width || row >= _grid.height) continue;
            _neighbours[i * 4 + static_cast<size_t>(move)] =
                indexAt[static_cast<size_t>(row * _grid.width + col)];
        }
    }
}

FieldState FieldModel::InitialState() const {
    FieldState state;
    state.position = _grid.startIndex;
    state.hp.reserve(_grid.cells.size());
    for (const auto& cell : _grid.cells) state.hp.push_back(static_cast<uint8_t>(cell.hp));
    return state;
}

// On the row `S 1 2`, a swipe right from the start leaves cells 0 and 1, breaks both and stops on
// cell 2, so `killed` is 2. The 2-hp block keeps both points because only blocks left behind are
// hit.
SlideResult FieldModel::Slide(FieldState& state, SolverMove move, std::vector<int>* left) const {
    if (left) left->clear();
    SlideResult result;
    auto isFree = [&](int cell) {
        return cell >= 0 && !_isHard[static_cast<size_t>(cell)] && state.hp[static_cast<size_t>(cell)] > 0;
    };
    const int first = Neighbour(state.position, move);
    if (first >= 0 && _isHard[static_cast<size_t>(first)]) {
        result.outcome = MoveOutcome::Blocked;
        return result;
    }
    // The default outcome is Fall, and returning here keeps `state` untouched. A Hard block
    // farther along is not free either, so it merely ends the loop below.
    if (!isFree(first)) return result;
    // Blocks ahead are tested before the ones behind lose their hit point; a straight slide never
    // comes back over a block it left, so the order of the two does not matter.
    int last = state.position;
    for (int next = first; isFree(next); next = Neighbour(next, move)) {
        if (left) left->push_back(last);
        result.killed += --state.hp[static_cast<size_t>(last)] == 0 ? 1 : 0;
        last = next;
    }
    state.position = last;
    result.outcome = MoveOutcome::Moved;
    return result;
}

MoveResult FieldModel::ApplyMove(FieldState& state, SolverMove move) const {
    MoveResult result;
    const SlideResult slide = Slide(state, move, &result.damaged);
    result.outcome = slide.outcome;
    result.killed = slide.killed;
    result.destination = slide.outcome == MoveOutcome::Fall ? -1 : state.position;
    return result;
}

int FieldModel::AliveBaseCount(const FieldState& state) const {
    int alive = 0;
    // The type test is needed because Hard blocks also hold hit points in `state.hp`.
    for (size_t i = 0; i < _grid.cells.size(); ++i)
        alive += (_grid.cells[i].type == LevelCellType::Base && state.hp[i] > 0) ? 1 : 0;
    return alive;
}

SolveResult SolveLevel(const LevelGrid& grid, const SolverOptions& options) {
    SolveResult result;
    // Without a start block the default result stands: Unsolvable, with no states explored.
    if (grid.startIndex < 0 || grid.cells.empty()) return result;

    const FieldModel model(grid);
    const StateCodec codec(grid);
    // The limit is raised to at least 1 so that `maxStates` = 0 still leaves room for the start
    // state.
    StateSet seen(codec.Words(), 0, options.maxBytes, std::max<size_t>(options.maxStates, 1));
    std::vector<uint64_t> packed(codec.Words()), child(codec.Words());
    std::vector<int> left;
    left.reserve(static_cast<size_t>(std::max(grid.width, grid.height)) + 1);

    auto finish = [&](SolveStatus status) {
        result.status = status;
        result.statesExplored = seen.Size();
        result.bytesUsed = seen.PeakBytes();
        return result;
    };
    // Index 0 is the start, so the walk ends there and its placeholder parent and move are never
    // read. Links run backwards from the goal, hence the reversal.
    auto pathTo = [&](size_t index) {
        std::vector<SolverMove> moves;
        for (; index != 0; index = seen.Parent(index)) moves.push_back(seen.MoveInto(index));
        std::reverse(moves.begin(), moves.end());
        return moves;
    };

    // Decode rewrites only Base blocks, so `current` must begin as a full initial state to carry
    // the Hard blocks' hit points through the search.
    FieldState current = model.InitialState();
    codec.Encode(current, packed.data());
    if (seen.Insert(packed.data(), 0, SolverMove::Left).first == StateSet::FULL)
        return finish(SolveStatus::GaveUp);
    if (model.IsWon(current)) return finish(SolveStatus::Solved);

    // Size grows as children are inserted, making this loop the queue. States come out in order of
    // swipe count, so the first win found uses the fewest.
    for (size_t head = 0; head < seen.Size(); ++head) {
        // `at` stays valid while Insert adds children, because stored records never move.
        const uint64_t* at = seen.At(head);
        codec.Decode(at, current);
        if (options.onExpand) options.onExpand(current);
        // Counted once per state; subtracting a slide's `killed` gives the child's count without
        // decoding it.
        const int alive = model.AliveBaseCount(current);
        for (SolverMove move : ALL_SOLVER_MOVES) {
            const SlideResult slide = Expand(model, codec, current, at, move, child.data(), left);
            if (slide.outcome != MoveOutcome::Moved) continue;
            // A win needs no room: its path is its parent's and this one swipe.
            if (alive - slide.killed < 2) {
                result.moves = pathTo(head);
                result.moves.push_back(move);
                finish(SolveStatus::Solved);
                ++result.statesExplored;  // the won state, which is counted as reached
                return result;
            }
            if (seen.Insert(child.data(), static_cast<uint32_t>(head), move).first == StateSet::FULL)
                return finish(SolveStatus::GaveUp);
        }
    }
    // The queue ran dry, so every reachable state was expanded and no swipe won.
    return finish(SolveStatus::Unsolvable);
}

}  // namespace Vantrel::Levels
