// Packed field states and the set of states a search has reached, shared by the solver and the grader.
// Internal to the level rules: the public interfaces are LevelSolver.h and LevelGrader.h.
#pragma once
#include "levels/LevelSolver.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Vantrel::Levels::StateSpace {

inline constexpr size_t MAX_STATE_INDEX = std::numeric_limits<uint32_t>::max() - 1;

inline int BitsFor(unsigned maxValue) { return std::max(1, static_cast<int>(std::bit_width(maxValue))); }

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
inline int Slide(const FieldModel& model, const std::vector<uint8_t>& isHard, FieldState& state,
                 SolverMove move) {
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

}  // namespace Vantrel::Levels::StateSpace
