#include "levels/LevelSolver.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace Vantrel::Levels {
namespace {

constexpr size_t MAX_STATE_INDEX = std::numeric_limits<uint32_t>::max() - 1;

int BitsFor(unsigned maxValue) { return std::max(1, static_cast<int>(std::bit_width(maxValue))); }

// Packs a field state into a few 64-bit words: the character's Base-block index, then every Base block's
// hit points in just as many bits as its starting hit points need. Hard blocks never change, so they
// are left out.
class StateCodec {
public:
    explicit StateCodec(const LevelGrid& grid) {
        _baseIndexOfCell.assign(grid.cells.size(), -1);
        for (size_t i = 0; i < grid.cells.size(); ++i) {
            if (grid.cells[i].type != LevelCellType::Base) continue;
            _baseIndexOfCell[i] = static_cast<int>(_baseCells.size());
            _baseCells.push_back(static_cast<int>(i));
        }
        _positionBits = BitsFor(static_cast<unsigned>(std::max<size_t>(_baseCells.size(), 1) - 1));
        int offset = _positionBits;
        for (int cell : _baseCells) {
            const int bits = BitsFor(static_cast<unsigned>(grid.cells[static_cast<size_t>(cell)].hp));
            _fields.push_back({offset, bits});
            offset += bits;
        }
        _words = static_cast<size_t>((offset + 63) / 64);
    }

    size_t Words() const { return _words; }

    void Encode(const FieldState& state, uint64_t* out) const {
        std::fill(out, out + _words, 0);
        Put(out, 0, _positionBits,
            static_cast<uint64_t>(_baseIndexOfCell[static_cast<size_t>(state.position)]));
        for (size_t b = 0; b < _baseCells.size(); ++b)
            Put(out, _fields[b].offset, _fields[b].bits, state.hp[static_cast<size_t>(_baseCells[b])]);
    }

    // Hard blocks' entries of `state.hp` must already hold their fixed values.
    void Decode(const uint64_t* in, FieldState& state) const {
        state.position = _baseCells[static_cast<size_t>(Get(in, 0, _positionBits))];
        for (size_t b = 0; b < _baseCells.size(); ++b)
            state.hp[static_cast<size_t>(_baseCells[b])] =
                static_cast<uint8_t>(Get(in, _fields[b].offset, _fields[b].bits));
    }

private:
    struct Field {
        int offset;
        int bits;
    };

    static void Put(uint64_t* words, int offset, int bits, uint64_t value) {
        const size_t w = static_cast<size_t>(offset) / 64;
        const int shift = offset % 64;
        words[w] |= value << shift;
        if (shift + bits > 64) words[w + 1] |= value >> (64 - shift);
    }

    static uint64_t Get(const uint64_t* words, int offset, int bits) {
        const size_t w = static_cast<size_t>(offset) / 64;
        const int shift = offset % 64;
        uint64_t value = words[w] >> shift;
        if (shift + bits > 64) value |= words[w + 1] << (64 - shift);
        return value & ((uint64_t{1} << bits) - 1);
    }

    std::vector<int> _baseCells;
    std::vector<int> _baseIndexOfCell;
    std::vector<Field> _fields;
    int _positionBits = 1;
    size_t _words = 1;
};

// Every state ever reached, stored once in reaching order; the order doubles as the breadth-first queue.
class StateSet {
public:
    explicit StateSet(size_t words) : _words(words) { _slots.assign(1024, 0); }

    size_t Size() const { return _parent.size(); }
    const uint64_t* At(size_t index) const { return _data.data() + index * _words; }
    uint32_t Parent(size_t index) const { return _parent[index]; }
    SolverMove MoveInto(size_t index) const { return _move[index]; }

    // Index of the state, and whether it was new.
    std::pair<size_t, bool> Insert(const uint64_t* state, uint32_t parent, SolverMove move) {
        if ((Size() + 1) * 2 > _slots.size()) Grow();
        const size_t mask = _slots.size() - 1;
        for (size_t slot = Hash(state) & mask;; slot = (slot + 1) & mask) {
            const uint32_t entry = _slots[slot];
            if (entry == 0) {
                _slots[slot] = static_cast<uint32_t>(Size() + 1);
                _data.insert(_data.end(), state, state + _words);
                _parent.push_back(parent);
                _move.push_back(move);
                return {Size() - 1, true};
            }
            if (std::equal(state, state + _words, At(entry - 1))) return {entry - 1, false};
        }
    }

private:
    size_t Hash(const uint64_t* state) const {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (size_t i = 0; i < _words; ++i) {
            uint64_t x = state[i] + h;
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
            h = x ^ (x >> 31);
        }
        return static_cast<size_t>(h);
    }

    void Grow() {
        std::vector<uint32_t> slots(_slots.size() * 2, 0);
        const size_t mask = slots.size() - 1;
        for (size_t i = 0; i < Size(); ++i) {
            size_t slot = Hash(At(i)) & mask;
            while (slots[slot] != 0) slot = (slot + 1) & mask;
            slots[slot] = static_cast<uint32_t>(i + 1);
        }
        _slots.swap(slots);
    }

    size_t _words;
    std::vector<uint64_t> _data;
    std::vector<uint32_t> _parent;
    std::vector<SolverMove> _move;
    std::vector<uint32_t> _slots;  // 0 = empty, otherwise state index + 1
};

// The search's own slide: the same rule as FieldModel::ApplyMove without recording the blocks left, so
// expanding a state allocates nothing. Returns how many blocks broke, or -1 when the swipe moves nothing.
int Slide(const FieldModel& model, const std::vector<uint8_t>& isHard, FieldState& state, SolverMove move) {
    auto isFree = [&](int cell) {
        return cell >= 0 && !isHard[static_cast<size_t>(cell)] && state.hp[static_cast<size_t>(cell)] > 0;
    };
    int next = model.Neighbour(state.position, move);
    if (!isFree(next)) return -1;
    int killed = 0;
    int last = state.position;
    for (; isFree(next); next = model.Neighbour(next, move)) {
        killed += --state.hp[static_cast<size_t>(last)] == 0 ? 1 : 0;
        last = next;
    }
    state.position = last;
    return killed;
}

}  // namespace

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

MoveResult FieldModel::ApplyMove(FieldState& state, SolverMove move) const {
    auto isHard = [this](int cell) {
        return _grid.cells[static_cast<size_t>(cell)].type == LevelCellType::Hard;
    };
    auto isFree = [&](int cell) {
        return cell >= 0 && !isHard(cell) && state.hp[static_cast<size_t>(cell)] > 0;
    };

    MoveResult result;
    const int first = Neighbour(state.position, move);
    if (first >= 0 && isHard(first)) {
        result.outcome = MoveOutcome::Blocked;
        result.destination = state.position;
        return result;
    }
    if (!isFree(first)) return result;

    int last = state.position;
    for (int next = first; isFree(next); next = Neighbour(next, move)) {
        result.damaged.push_back(last);
        last = next;
    }
    for (int cell : result.damaged) {
        uint8_t& hp = state.hp[static_cast<size_t>(cell)];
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
    if (grid.startIndex < 0 || grid.cells.empty()) return result;

    const FieldModel model(grid);
    const StateCodec codec(grid);
    std::vector<uint8_t> isHard;
    for (const auto& cell : grid.cells) isHard.push_back(cell.type == LevelCellType::Hard ? 1 : 0);
    const size_t maxStates = std::clamp<size_t>(options.maxStates, 1, MAX_STATE_INDEX);
    StateSet seen(codec.Words());
    std::vector<uint64_t> packed(codec.Words());

    auto pathTo = [&](size_t index) {
        std::vector<SolverMove> moves;
        for (; index != 0; index = seen.Parent(index)) moves.push_back(seen.MoveInto(index));
        std::reverse(moves.begin(), moves.end());
        return moves;
    };

    FieldState current = model.InitialState();
    codec.Encode(current, packed.data());
    seen.Insert(packed.data(), 0, SolverMove::Left);
    if (model.IsWon(current)) {
        result.status = SolveStatus::Solved;
        result.statesExplored = 1;
        return result;
    }

    FieldState next = current;
    for (size_t head = 0; head < seen.Size(); ++head) {
        codec.Decode(seen.At(head), current);
        if (options.onExpand) options.onExpand(current);
        const int alive = model.AliveBaseCount(current);
        for (SolverMove move : ALL_SOLVER_MOVES) {
            next.position = current.position;
            std::copy(current.hp.begin(), current.hp.end(), next.hp.begin());
            const int killed = Slide(model, isHard, next, move);
            if (killed < 0) continue;
            codec.Encode(next, packed.data());
            const auto [index, isNew] = seen.Insert(packed.data(), static_cast<uint32_t>(head), move);
            if (!isNew) continue;
            if (alive - killed < 2) {
                result.status = SolveStatus::Solved;
                result.moves = pathTo(index);
                result.statesExplored = seen.Size();
                return result;
            }
            if (seen.Size() > maxStates) {
                result.status = SolveStatus::GaveUp;
                result.statesExplored = maxStates;
                return result;
            }
        }
    }
    result.status = SolveStatus::Unsolvable;
    result.statesExplored = seen.Size();
    return result;
}

}  // namespace Vantrel::Levels
