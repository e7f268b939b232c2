// A search for a win from a live field that runs a little at a time: breadth first over the states a
// field model can reach, a bounded number of states per call, so it can share frames with play. It
// owns its states and visited set; the rules are FieldModel's. A state is packed to bits (the
// character's place among the Base blocks, then each Base block's hit points in as many bits as its
// starting hit points need; Hard blocks never change and are left out) and kept in one array in the
// order it was found (which is the breadth-first queue), indexed by a flat open-addressing table. A
// swipe is played on the packed words directly, so no step allocates or unpacks a whole field, and
// dropping a search frees a few buffers instead of a hundred thousand nodes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "levels/LevelSolver.h"

namespace Vantrel::Levels {

class WinSearch {
public:
    enum class Status { Idle, Running, Winnable, Unwinnable, GaveUp };

    // What a search may hold by default: its states, their depths and its table together.
    static constexpr size_t DEFAULT_MAX_BYTES = size_t{4} << 20;

    // Searches from `state`; a search already running is dropped. It gives up (the field is left
    // undecided) once it would keep more than `maxStates` distinct states or more than `maxBytes` for
    // them, whichever comes first.
    void Start(std::shared_ptr<const FieldModel> model, const FieldState& state, size_t maxStates,
               size_t maxBytes = DEFAULT_MAX_BYTES);
    // Expands up to `states` more states; returns the status after them.
    Status Step(size_t states);
    void Stop();
    // Hands back a little of what decided searches held (one buffer), so giving a large table back
    // to the system is spread over frames instead of landing on one; true while some is left.
    bool ReleaseSome();

    Status GetStatus() const { return _status; }
    bool IsRunning() const { return _status == Status::Running; }
    // The fewest swipes that win from the start state (valid when Winnable; 0 when already won).
    int FewestSwipes() const { return _fewest; }
    // Distinct states found so far by the running search (0 once it has decided).
    size_t StatesSeen() const { return _depths.size(); }
    // Bytes the search's buffers have taken (reserved, not only used), a decided search's included
    // until ReleaseSome has handed them back.
    size_t BytesHeld() const;
    // 64-bit words one state takes.
    size_t WordsPerState() const { return _words; }

private:
    // Appends the packed state in `_scratch` unless already seen; returns whether it was new.
    bool Add(std::uint16_t depth, std::uint16_t alive);
    void Expand(size_t index);
    void Unpack(const std::uint64_t* key, FieldState& state) const;
    void Pack(const FieldState& state, std::uint64_t* key) const;
    std::size_t Hash(const std::uint64_t* key) const;
    void Grow(size_t slots);
    void Finish(Status status);

    std::uint64_t HpOf(const std::uint64_t* key, size_t base) const;
    void SetHp(std::uint64_t* key, size_t base, std::uint64_t hp) const;

    std::shared_ptr<const FieldModel> _model;
    // The packing: base index per cell (-1 for Hard and empty), cell per base index, bit offset and
    // width of each base block's hit points after the position's bits.
    std::vector<std::int32_t> _baseOfCell;
    std::vector<std::int32_t> _cellOfBase;
    std::vector<std::uint32_t> _offsets;
    std::vector<std::uint8_t> _widths;
    unsigned _positionBits = 1;
    size_t _words = 0;

    const std::uint64_t* KeyAt(size_t index) const {
        return _keyChunks[index >> _chunkShift].get() + (index & _chunkMask) * _words;
    }

    // State i at KeyAt(i): in chunks of a power of two of states, each well under the size that malloc
    // maps on its own, so no single free hands megabytes back to the system.
    std::vector<std::unique_ptr<std::uint64_t[]>> _keyChunks;
    unsigned _chunkShift = 0;
    size_t _chunkMask = 0;
    std::vector<std::uint16_t> _depths;  // swipes from the start to state i
    std::vector<std::uint16_t> _alive;   // live Base blocks in state i
    // 0 empty, else state index + 1; a power of two in size. Zeroed by calloc, so a large table is
    // mapped as untouched pages instead of being cleared in one slice.
    struct FreeSlots {
        void operator()(std::uint32_t* p) const;
    };
    std::unique_ptr<std::uint32_t[], FreeSlots> _slots;
    size_t _slotCount = 0;
    bool _outOfMemory = false;
    // What decided searches held, handed back a buffer at a time by ReleaseSome.
    std::vector<std::unique_ptr<std::uint64_t[]>> _deadChunks;
    std::vector<std::uint16_t> _deadDepths, _deadAlive;
    std::unique_ptr<std::uint32_t[], FreeSlots> _deadSlots;
    size_t _deadSlotCount = 0;
    std::vector<std::uint64_t> _scratch;
    FieldState _from, _to;  // the state being expanded and one swipe from it
    size_t _next = 0;       // the next state to expand
    size_t _maxStates = 0;
    Status _status = Status::Idle;
    int _fewest = -1;
};

}  // namespace Vantrel::Levels
