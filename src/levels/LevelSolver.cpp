/*
 * Plays swipes on a grid and searches breadth-first for the shortest winning sequence. The model
 * precomputes a neighbour table once, so a slide just follows indices from cell to cell. The
 * search packs each state through the codec into one set, which serves as visited set, queue and
 * record of parent links; the winning path is read back from those links. The text helpers turn
 * move lists into tokens and back.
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
    // Reached only by a value cast from outside the enum; MoveFromToken does not accept this
    // character.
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

// Empty or blank text gives an empty list, which differs from no value. Letters need whitespace
// between them: "R U" is two moves, while "RU" is one unknown token.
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
    _neighbours.assign(_grid.cells.size() * 4, -1);
    // Temporary row-major map from square to cell index; squares without a block stay at -1. Each
    // cell must lie within `width` and `height`, since the writes below are unchecked.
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
            // Without this check a step off the side would wrap into another row: at width 5,
            // column -1 of row 1 would read slot 4, the last square of row 0. Skipped entries keep
            // their -1.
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
    // Hit points are narrowed to one byte, so a cell must hold no more than 255.
    for (const auto& cell : _grid.cells) state.hp.push_back(static_cast<uint8_t>(cell.hp));
    return state;
}

MoveResult FieldModel::ApplyMove(FieldState& state, SolverMove move) const {
    auto isHard = [this](int cell) {
        return _grid.cells[static_cast<size_t>(cell)].type == LevelCellType::Hard;
    };
    auto isFree = [&](int cell) {
        // The order matters: -1 from the neighbour table must be rejected before it is used as an
        // index.
        return cell >= 0 && !isHard(cell) && state.hp[static_cast<size_t>(cell)] > 0;
    };

    MoveResult result;
    const int first = Neighbour(state.position, move);
    if (first >= 0 && isHard(first)) {
        result.outcome = MoveOutcome::Blocked;
        result.destination = state.position;
        return result;
    }
    // The untouched result already describes a fall: destination -1, nothing damaged. A dead
    // neighbour counts the same as an empty square.
    if (!isFree(first)) return result;

    int last = state.position;
    // Each step records the cell being left, not the one entered. From A with live B and C in line
    // and nothing beyond, `damaged` becomes A, B and the character ends on C, which loses nothing.
    // A Hard block ends the slide just as a gap does.
    for (int next = first; isFree(next); next = Neighbour(next, move)) {
        result.damaged.push_back(last);
        last = next;
    }
    for (int cell : result.damaged) {
        uint8_t& hp = state.hp[static_cast<size_t>(cell)];
        // The cell stood on must be alive, or this would wrap from 0 to 255. A slide keeps that
        // true by ending on a live cell that it does not damage.
        if (--hp == 0) ++result.killed;
    }
    state.position = last;
    result.outcome = MoveOutcome::Moved;
    result.destination = last;
    return result;
}

int FieldModel::AliveBaseCount(const FieldState& state) const {
    int alive = 0;
    for (size_t i = 0; i < _grid.cells.size(); ++i)
        alive += (_grid.cells[i].type == LevelCellType::Base && state.hp[i] > 0) ? 1 : 0;
    return alive;
}

SolveResult SolveLevel(const LevelGrid& grid, const SolverOptions& options) {
    SolveResult result;
    // A grid without a start or cells reports Unsolvable with zero states explored.
    if (grid.startIndex < 0 || grid.cells.empty()) return result;

    const FieldModel model(grid);
    const StateCodec codec(grid);
    std::vector<uint8_t> isHard;
    for (const auto& cell : grid.cells) isHard.push_back(cell.type == LevelCellType::Hard ? 1 : 0);
    // A limit of 0 is raised to 1, and the upper bound keeps state indices within what the set can
    // number.
    const size_t maxStates = std::clamp<size_t>(options.maxStates, 1, MAX_STATE_INDEX);
    StateSet seen(codec.Words());
    std::vector<uint64_t> packed(codec.Words());

    auto pathTo = [&](size_t index) {
        std::vector<SolverMove> moves;
        // Follows parent links back to the start at index 0, which collects the moves last to
        // first, hence the reversal.
        for (; index != 0; index = seen.Parent(index)) moves.push_back(seen.MoveInto(index));
        std::reverse(moves.begin(), moves.end());
        return moves;
    };

    FieldState current = model.InitialState();
    codec.Encode(current, packed.data());
    // The start must be inserted first to get index 0. Its parent and move are fillers that pathTo
    // does not read.
    seen.Insert(packed.data(), 0, SolverMove::Left);
    if (model.IsWon(current)) {
        result.status = SolveStatus::Solved;
        result.statesExplored = 1;
        return result;
    }

    FieldState next = current;
    // The set grows while this loop walks it, so states are expanded in the order they were found.
    // Shorter paths therefore come first, and the first win found uses the fewest swipes.
    for (size_t head = 0; head < seen.Size(); ++head) {
        codec.Decode(seen.At(head), current);
        if (options.onExpand) options.onExpand(current);
        const int alive = model.AliveBaseCount(current);
        for (SolverMove move : ALL_SOLVER_MOVES) {
            next.position = current.position;
            // Copies into the existing buffer, which has the right size from the initialisation of
            // `next`, instead of allocating for every swipe.
            std::copy(current.hp.begin(), current.hp.end(), next.hp.begin());
            const int killed = Slide(model, isHard, next, move);
            // A negative count marks a swipe that is dropped without storing a state.
            if (killed < 0) continue;
            codec.Encode(next, packed.data());
            const auto [index, isNew] = seen.Insert(packed.data(), static_cast<uint32_t>(head), move);
            if (!isNew) continue;
            // Same test as IsWon without recounting the blocks: 3 alive and 2 killed leaves 1, a
            // win. It comes before the limit check, so a win on the state that exceeds the limit
            // is still reported.
            if (alive - killed < 2) {
                result.status = SolveStatus::Solved;
                result.moves = pathTo(index);
                result.statesExplored = seen.Size();
                return result;
            }
            // The state that trips this is already in the set, one past the limit, so the limit
            // itself is reported as the count.
            if (seen.Size() > maxStates) {
                result.status = SolveStatus::GaveUp;
                result.statesExplored = maxStates;
                return result;
            }
        }
    }
    // Every stored state has been expanded without a win, so no sequence of swipes can succeed.
    result.status = SolveStatus::Unsolvable;
    result.statesExplored = seen.Size();
    return result;
}

}  // namespace Vantrel::Levels
