/*
 * Decides whether a field can still be won, and in how few swipes, by expanding packed states in
 * the order they were found. Start sizes the buffers from the byte budget, lays out the bit fields
 * and stores the first state. Step then hands queued states to Expand, which unpacks one, slides
 * it four ways through the model, and packs each result into `_scratch` for Add to look up and
 * append. Every ending goes through Finish, which moves the buffers to the `_dead` members for
 * ReleaseSome to free piecemeal. Start must come before Step, because Step does nothing unless the
 * status is Running.
 */
#include "levels/WinSearch.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace Vantrel::Levels {

namespace {
// The buffers take their full size when a search starts: large ones are mapped pages that cost
// nothing until a state first lands in them, so a search never stops to move or rehash its table
// (which took a third of a millisecond in one slice when it grew at a thousand states).
constexpr size_t MIN_SLOTS = 1024;
constexpr size_t CHUNK_BYTES = size_t{64} << 10;

size_t SlotsFor(size_t states) {
    // At least two slots per state keeps the table no more than half full, so a probe meets an
    // empty slot and ends. 513 states need 1026, which gives 2048 slots.
    size_t slots = MIN_SLOTS;
    while (slots < 2 * states) slots *= 2;
    return slots;
}

// What `states` states of `words` words take once the search has reserved its full size.
size_t BytesFor(size_t states, size_t words) {
    // Expand tests the limit after Add, so one state beyond `states` can be stored; the allowance
    // of two covers it.
    const size_t kept = states + 2;
    return kept * (words * sizeof(std::uint64_t) + 2 * sizeof(std::uint16_t)) +
           SlotsFor(kept) * sizeof(std::uint32_t);
}

// The most states whose buffers fit in `bytes`.
size_t StatesWithin(size_t bytes, size_t words) {
    // Bisects with `low` as the count that fits and `high` as one that doesn't: the keys of `high`
    // states alone exceed `bytes`. The result is 0 when not even one state fits, and Start then
    // gives up.
    size_t low = 0, high = bytes / (words * sizeof(std::uint64_t)) + 1;
    while (low + 1 < high) {
        const size_t mid = low + (high - low) / 2;
        (BytesFor(mid, words) <= bytes ? low : high) = mid;
    }
    return low;
}

// Zero has a bit width of 0, so the floor of 1 keeps every field at least one bit wide; 4 gives 3
// bits.
unsigned BitsFor(unsigned value) { return std::max(1u, static_cast<unsigned>(std::bit_width(value))); }

// Reads a field that may straddle two words. With offset 62 and 5 bits, the low 2 bits come from
// word 0 and the high 3 from word 1. `bits` must be from 1 to 63, or the mask shift is undefined.
std::uint64_t GetBits(const std::uint64_t* words, size_t offset, unsigned bits) {
    const size_t w = offset / 64;
    const unsigned shift = offset % 64;
    std::uint64_t value = words[w] >> shift;
    // The test also keeps `words[w + 1]` from being read past the key's end, and rules out a shift
    // by 64 when `shift` is 0.
    if (shift + bits > 64) value |= words[w + 1] << (64 - shift);
    return value & ((std::uint64_t{1} << bits) - 1);
}

void SetBits(std::uint64_t* words, size_t offset, unsigned bits, std::uint64_t value) {
    const size_t w = offset / 64;
    const unsigned shift = offset % 64;
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    // Bits above the field's width are cut off here, so an oversized value can't spill into its
    // neighbours.
    value &= mask;
    words[w] = (words[w] & ~(mask << shift)) | (value << shift);
    if (shift + bits > 64) {
        // `spill` is how many low bits fitted in the first word. For 5 bits at offset 62 it is 2,
        // so the mask 31 becomes 7 and three bits of the next word are replaced.
        const unsigned spill = 64 - shift;
        words[w + 1] = (words[w + 1] & ~(mask >> spill)) | (value >> spill);
    }
}
}  // namespace

std::uint64_t WinSearch::HpOf(const std::uint64_t* key, size_t base) const {
    return GetBits(key, _offsets[base], _widths[base]);
}

void WinSearch::SetHp(std::uint64_t* key, size_t base, std::uint64_t hp) const {
    SetBits(key, _offsets[base], _widths[base], hp);
}

std::size_t WinSearch::Hash(const std::uint64_t* key) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < _words; ++i) {
        // Each word is mixed with the hash of those before it, so the same words in another order
        // generally hash differently.
        std::uint64_t x = key[i] + h;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        h = x ^ (x >> 31);
    }
    return static_cast<std::size_t>(h);
}

// The table comes from calloc, so it has to go back through free and not delete[].
void WinSearch::FreeSlots::operator()(std::uint32_t* p) const { std::free(p); }

void WinSearch::Grow(size_t slots) {
    std::unique_ptr<std::uint32_t[], FreeSlots> grown(
        static_cast<std::uint32_t*>(std::calloc(slots, sizeof(std::uint32_t))));
    if (!grown) {
        _outOfMemory = true;  // the search gives up; the old table stays whole until then
        return;
    }
    _slots = std::move(grown);
    _slotCount = slots;
    const size_t mask = slots - 1;
    for (size_t i = 0; i < _depths.size(); ++i) {
        size_t at = Hash(KeyAt(i)) & mask;
        while (_slots[at] != 0) at = (at + 1) & mask;
        _slots[at] = static_cast<std::uint32_t>(i + 1);
    }
}

bool WinSearch::Add(std::uint16_t depth, std::uint16_t alive) {
    const std::uint64_t* key = _scratch.data();
    const size_t mask = _slotCount - 1;
    // Probes linearly until it meets an equal key or an empty slot; that empty slot is where the
    // new state goes. Whole words can be compared because the padding bits after the last field
    // stay zero from Start on.
    size_t at = Hash(key) & mask;
    for (; _slots[at] != 0; at = (at + 1) & mask)
        if (std::equal(key, key + _words, KeyAt(_slots[at] - 1))) return false;
    const size_t index = _depths.size();
    // A chunk is allocated when the first state falls into it. Earlier chunks don't move, so
    // pointers from KeyAt stay valid while states are added.
    if ((index >> _chunkShift) >= _keyChunks.size())
        _keyChunks.emplace_back(new std::uint64_t[(_chunkMask + 1) * _words]);
    std::copy(key, key + _words, _keyChunks[index >> _chunkShift].get() + (index & _chunkMask) * _words);
    _slots[at] = static_cast<std::uint32_t>(index + 1);
    _depths.push_back(depth);
    _alive.push_back(alive);
    return true;
}

size_t WinSearch::BytesHeld() const {
    const size_t chunkBytes = (_chunkMask + 1) * _words * sizeof(std::uint64_t);
    return (_keyChunks.size() + _deadChunks.size()) * chunkBytes +
           (_depths.capacity() + _alive.capacity() + _deadDepths.capacity() + _deadAlive.capacity()) *
               sizeof(std::uint16_t) +
           (_slotCount + _deadSlotCount) * sizeof(std::uint32_t);
}

void WinSearch::Start(std::shared_ptr<const FieldModel> model, const FieldState& state, size_t maxStates,
                      size_t maxBytes) {
    // Done first even for a null model, which leaves the search Idle with the earlier buffers set
    // aside.
    Stop();
    _model = std::move(model);
    if (!_model) return;
    if (_model->IsWon(state)) {
        _status = Status::Winnable;
        _fewest = 0;
        return;
    }
    const LevelGrid& grid = _model->Grid();
    _baseOfCell.assign(grid.cells.size(), -1);
    _cellOfBase.clear();
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        if (grid.cells[i].type != LevelCellType::Base) continue;
        _baseOfCell[i] = static_cast<std::int32_t>(_cellOfBase.size());
        _cellOfBase.push_back(static_cast<std::int32_t>(i));
    }
    // The inner maximum stops the subtraction from wrapping when there are no Base blocks. Five
    // blocks have indices 0 to 4 and take 3 bits.
    _positionBits = BitsFor(static_cast<unsigned>(std::max<size_t>(_cellOfBase.size(), 1) - 1));
    _offsets.clear();
    _widths.clear();
    size_t offset = _positionBits;
    for (std::int32_t cell : _cellOfBase) {
        const auto hp = static_cast<size_t>(cell) < state.hp.size() ? state.hp[static_cast<size_t>(cell)] : 0;
        // The larger of the live and the grid's hit points sets the width, so a block that starts
        // above its grid value still fits.
        const unsigned bits = BitsFor(std::max<unsigned>(hp, grid.cells[static_cast<size_t>(cell)].hp));
        _offsets.push_back(static_cast<std::uint32_t>(offset));
        _widths.push_back(static_cast<std::uint8_t>(bits));
        offset += bits;
    }
    _words = (offset + 63) / 64;
    // Rounding down to a power of two lets a shift and a mask find a state. At 3 words, 2730
    // states would fit, so 2048 are used: state 5000 lies in chunk 2 at place 904.
    const size_t chunkStates =
        std::bit_floor(std::max<size_t>(1, CHUNK_BYTES / (_words * sizeof(std::uint64_t))));
    _chunkShift = static_cast<unsigned>(std::countr_zero(chunkStates));
    _chunkMask = chunkStates - 1;
    // The last chunk may be partly used: it is counted whole.
    const size_t chunkBytes = chunkStates * _words * sizeof(std::uint64_t);
    _maxStates = std::min(maxStates, maxBytes > chunkBytes ? StatesWithin(maxBytes - chunkBytes, _words) : 0);

    _scratch.assign(_words, 0);
    // Unpack rewrites just the position and the Base cells, so everything else in `_from` keeps
    // the values copied here.
    _from = state;
    _to = state;
    const std::int32_t startBase =
        state.position >= 0 && static_cast<size_t>(state.position) < _baseOfCell.size()
            ? _baseOfCell[static_cast<size_t>(state.position)]
            : -1;
    // Starting off any Base block counts as lost, while a budget too small for one state leaves
    // the question open.
    if (startBase < 0 || _maxStates == 0) {
        Finish(startBase < 0 ? Status::Unwinnable : Status::GaveUp);
        return;
    }
    SetBits(_scratch.data(), 0, _positionBits, static_cast<std::uint64_t>(startBase));
    for (size_t b = 0; b < _cellOfBase.size(); ++b)
        SetHp(_scratch.data(), b, state.hp[static_cast<size_t>(_cellOfBase[b])]);
    _outOfMemory = false;
    _keyChunks.reserve(((_maxStates + 2) >> _chunkShift) + 1);
    _depths.reserve(_maxStates + 2);
    _alive.reserve(_maxStates + 2);
    Grow(SlotsFor(_maxStates + 2));
    if (_outOfMemory) {
        Finish(Status::GaveUp);
        return;
    }
    // The start becomes state 0, where `_next` already points since Finish reset it.
    Add(0, static_cast<std::uint16_t>(_model->AliveBaseCount(state)));
    _status = Status::Running;
}

void WinSearch::Finish(Status status) {
    _status = status;
    // Nothing of a decided search is needed again.
    // Whatever an earlier search left is let go now; this one's goes a buffer a frame.
    while (ReleaseSome()) {
    }
    // The dead members are empty by now, so these swaps also leave the live vectors empty and
    // without capacity. StatesSeen therefore drops to 0, and a caller must not index the states
    // after Finish.
    _deadChunks.swap(_keyChunks);
    _deadDepths.swap(_depths);
    _deadAlive.swap(_alive);
    _deadSlots = std::move(_slots);
    _deadSlotCount = _slotCount;
    _slotCount = 0;
    _next = 0;
}

bool WinSearch::ReleaseSome() {
    if (!_deadChunks.empty()) {
        _deadChunks.pop_back();
        // pop_back keeps the vector's capacity; swapping with a temporary frees the pointer array
        // too. The call that frees the last buffer still returns true, and the one after it
        // returns false.
        if (_deadChunks.empty()) std::vector<std::unique_ptr<std::uint64_t[]>>().swap(_deadChunks);
    } else if (_deadSlots) {
        _deadSlots.reset();
        _deadSlotCount = 0;
    } else if (_deadDepths.capacity() > 0) {
        std::vector<std::uint16_t>().swap(_deadDepths);
    } else if (_deadAlive.capacity() > 0) {
        std::vector<std::uint16_t>().swap(_deadAlive);
    } else {
        return false;
    }
    return true;
}

void WinSearch::Stop() {
    // The buffers are only set aside here; ReleaseSome or the next Finish frees them.
    Finish(Status::Idle);
    _model.reset();
    _fewest = -1;
}

// The state kept at `key`, in the grid model's terms (Hard blocks and gaps as the start had them).
void WinSearch::Unpack(const std::uint64_t* key, FieldState& state) const {
    state.position = _cellOfBase[static_cast<size_t>(GetBits(key, 0, _positionBits))];
    for (size_t b = 0; b < _cellOfBase.size(); ++b)
        state.hp[static_cast<size_t>(_cellOfBase[b])] = static_cast<uint8_t>(HpOf(key, b));
}

// The position must be on a Base block, since other cells map to -1. Each field is overwritten, so
// nothing of the key's previous state remains.
void WinSearch::Pack(const FieldState& state, std::uint64_t* key) const {
    SetBits(key, 0, _positionBits,
            static_cast<std::uint64_t>(_baseOfCell[static_cast<size_t>(state.position)]));
    for (size_t b = 0; b < _cellOfBase.size(); ++b)
        SetHp(key, b, state.hp[static_cast<size_t>(_cellOfBase[b])]);
}

// Plays the four swipes from state `index` by the grid model's one slide rule; a swipe that moves
// nothing or falls is no state.
void WinSearch::Expand(size_t index) {
    const std::uint16_t depth = _depths[index];
    Unpack(KeyAt(index), _from);
    for (SolverMove move : ALL_SOLVER_MOVES) {
        // Slide changes the state in place, so each swipe needs a fresh copy.
        _to = _from;
        if (_model->Slide(_to, move).outcome != MoveOutcome::Moved) continue;
        // Wins are tested as states are reached. States are expanded in order of depth, so the
        // first win uses the fewest swipes: one found from depth 2 gives 3.
        if (_model->IsWon(_to)) {
            _fewest = depth + 1;
            Finish(Status::Winnable);
            return;
        }
        Pack(_to, _scratch.data());
        if (!Add(static_cast<std::uint16_t>(depth + 1),
                 static_cast<std::uint16_t>(_model->AliveBaseCount(_to))))
            continue;
        // Exactly `_maxStates` states are allowed; the next new one ends the search undecided.
        if (_depths.size() > _maxStates || _outOfMemory) {
            Finish(Status::GaveUp);
            return;
        }
    }
}

WinSearch::Status WinSearch::Step(size_t states) {
    for (size_t n = 0; n < states && _status == Status::Running; ++n) {
        // An empty queue means every reachable state was expanded without a win.
        if (_next >= _depths.size()) {
            Finish(Status::Unwinnable);
            break;
        }
        // `_next` advances before Expand runs, so a reset to 0 by Finish inside it stands.
        Expand(_next++);
    }
    return _status;
}

}  // namespace Vantrel::Levels
