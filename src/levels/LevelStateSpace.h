// Packed field states and the set of states a search has reached, shared by the solver and the grader.
// Internal to the level rules: the public interfaces are LevelSolver.h and LevelGrader.h. The set counts
// what it holds in bytes and refuses to grow past its budget, so no field, however large, takes more
// memory than asked.
#pragma once
#include "levels/LevelSolver.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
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
        SetPosition(out, state.position);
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

    // Changes one entry of a packed state in place; `cell` must be a Base block.
    void SetPosition(uint64_t* words, int cell) const {
        Put(words, 0, _positionBits, static_cast<uint64_t>(_baseIndexOfCell[static_cast<size_t>(cell)]));
    }
    void SetHp(uint64_t* words, int cell, uint8_t hp) const {
        const Field& f = _fields[static_cast<size_t>(_baseIndexOfCell[static_cast<size_t>(cell)])];
        Put(words, f.offset, f.bits, hp);
    }

private:
    struct Field {
        int offset;
        int bits;
    };

    static void Put(uint64_t* words, int offset, int bits, uint64_t value) {
        const size_t w = static_cast<size_t>(offset) / 64;
        const int shift = offset % 64;
        const uint64_t mask = (uint64_t{1} << bits) - 1;
        words[w] = (words[w] & ~(mask << shift)) | (value << shift);
        if (shift + bits > 64)
            words[w + 1] = (words[w + 1] & ~(mask >> (64 - shift))) | (value >> (64 - shift));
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
// A state's record is its packed words, a word with its parent and the move into it, then `payloadWords`
// of the search's own. Records live in fixed chunks that never move, so growing copies nothing and a
// pointer to a record stays good; only the hash table is rebuilt, and its old and new copies are both
// counted while that happens.
class StateSet {
public:
    // `tailBytesPerState`: what the search will need per state once it is done (counted from the start,
    // so that pass cannot run out either).
    StateSet(size_t stateWords, size_t payloadWords, size_t maxBytes, size_t maxStates,
             size_t tailBytesPerState = 0)
        : _words(stateWords),
          _recordWords(stateWords + 1 + payloadWords),
          _perChunk(std::max<size_t>(1, std::min(CHUNK_BYTES, maxBytes / 16) / (_recordWords * 8))),
          _maxBytes(maxBytes),
          _maxStates(std::min(maxStates, MAX_STATE_INDEX)),
          _tail(tailBytesPerState) {}

    size_t Size() const { return _size; }
    const uint64_t* At(size_t index) const { return Record(index); }
    uint64_t* Payload(size_t index) { return Record(index) + _words + 1; }
    const uint64_t* Payload(size_t index) const { return Record(index) + _words + 1; }
    uint32_t Parent(size_t index) const { return static_cast<uint32_t>(Record(index)[_words]); }
    SolverMove MoveInto(size_t index) const { return static_cast<SolverMove>(Record(index)[_words] >> 32); }
    // What the set holds now, and the most it held at once.
    size_t Bytes() const { return _chunks.size() * ChunkBytes() + _slots.size() * 4 + _size * _tail; }
    size_t PeakBytes() const { return _peak; }

    static constexpr size_t FULL = static_cast<size_t>(-1);

    // Index of the state and whether it was new; FULL when it is new and keeping it would pass the byte
    // budget or the state limit, which is the search's cue to give up.
    std::pair<size_t, bool> Insert(const uint64_t* state, uint32_t parent, SolverMove move) {
        size_t slot = 0;
        if (!_slots.empty()) {
            slot = Probe(state);
            if (_slots[slot] != 0) return {_slots[slot] - 1, false};
        }
        const size_t tableSize = _slots.size();
        if (!MakeRoom()) return {FULL, false};
        if (_slots.size() != tableSize) slot = Probe(state);
        _slots[slot] = static_cast<uint32_t>(_size + 1);
        uint64_t* record = Record(_size);
        std::copy(state, state + _words, record);
        record[_words] = parent | (static_cast<uint64_t>(move) << 32);
        std::fill(record + _words + 1, record + _recordWords, 0);
        ++_size;
        return {_size - 1, true};
    }

private:
    static constexpr size_t CHUNK_BYTES = 64 * 1024;
    static constexpr size_t FIRST_SLOTS = 1024;

    // The slot holding `state`, or the empty slot where it would go.
    size_t Probe(const uint64_t* state) const {
        const size_t mask = _slots.size() - 1;
        size_t slot = Hash(state) & mask;
        while (_slots[slot] != 0 && !std::equal(state, state + _words, At(_slots[slot] - 1)))
            slot = (slot + 1) & mask;
        return slot;
    }

    bool MakeRoom() {
        if (_size >= _maxStates) return false;
        const bool needChunk = _size == _chunks.size() * _perChunk;
        const bool needSlots = (_size + 1) * 2 > _slots.size();
        size_t bytes = Bytes() + _tail + (needChunk ? ChunkBytes() : 0);
        if (needSlots) bytes += NextSlots() * 4;  // the new table beside the old one
        if (bytes > _maxBytes) return false;
        _peak = std::max(_peak, bytes);
        if (needChunk) _chunks.emplace_back(new uint64_t[_perChunk * _recordWords]);
        if (needSlots) Grow();
        return true;
    }

    size_t ChunkBytes() const { return _perChunk * _recordWords * 8; }
    uint64_t* Record(size_t index) const {
        return _chunks[index / _perChunk].get() + (index % _perChunk) * _recordWords;
    }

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

    size_t NextSlots() const { return _slots.empty() ? FIRST_SLOTS : _slots.size() * 2; }

    void Grow() {
        std::vector<uint32_t> slots(NextSlots(), 0);
        const size_t mask = slots.size() - 1;
        for (size_t i = 0; i < _size; ++i) {
            size_t slot = Hash(At(i)) & mask;
            while (slots[slot] != 0) slot = (slot + 1) & mask;
            slots[slot] = static_cast<uint32_t>(i + 1);
        }
        _slots.swap(slots);
    }

    size_t _words;
    size_t _recordWords;
    size_t _perChunk;
    size_t _maxBytes;
    size_t _maxStates;
    size_t _tail;
    size_t _size = 0;
    size_t _peak = 0;
    std::vector<std::unique_ptr<uint64_t[]>> _chunks;
    std::vector<uint32_t> _slots;  // 0 = empty, otherwise state index + 1
};

// One swipe from `state`, the decoded form of `packed`, by the grid's slide rule: on a move `child`
// gets the packed state it leads to and `left` the blocks it left; `state` itself is given back
// unchanged, so a search decodes each state once for all four swipes.
inline SlideResult Expand(const FieldModel& model, const StateCodec& codec, FieldState& state,
                          const uint64_t* packed, SolverMove move, uint64_t* child, std::vector<int>& left) {
    const int from = state.position;
    const SlideResult slide = model.Slide(state, move, &left);
    if (slide.outcome != MoveOutcome::Moved) return slide;
    std::copy(packed, packed + codec.Words(), child);
    codec.SetPosition(child, state.position);
    for (int cell : left) {
        uint8_t& hp = state.hp[static_cast<size_t>(cell)];
        codec.SetHp(child, cell, hp);
        ++hp;
    }
    state.position = from;
    return slide;
}

}  // namespace Vantrel::Levels::StateSpace
