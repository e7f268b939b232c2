// A search for a win from a live field that runs a little at a time: breadth first over the states a
// field model can reach, a bounded number of states per call, so it can share frames with play. It
// owns its states and visited set; the rules are FieldModel's. States are kept packed in one array in
// the order they were found (which is the breadth-first queue), indexed by a flat open-addressing
// table, so no step allocates per state, growing never rehashes a large table in one go and dropping
// a search frees a few buffers instead of a hundred thousand nodes.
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

    // Searches from `state`; a search already running is dropped. At most `maxStates` distinct
    // states are kept before the search gives up (a field that large is left undecided).
    void Start(std::shared_ptr<const FieldModel> model, const FieldState& state, size_t maxStates);
    // Expands up to `states` more states; returns the status after them.
    Status Step(size_t states);
    void Stop();

    Status GetStatus() const { return _status; }
    bool IsRunning() const { return _status == Status::Running; }
    // The fewest swipes that win from the start state (valid when Winnable; 0 when already won).
    int FewestSwipes() const { return _fewest; }
    // Distinct states found so far by the running search (0 once it has decided).
    size_t StatesSeen() const { return _depths.size(); }

private:
    // Appends `state` packed (position, then two hit points per byte) unless already seen; returns
    // whether it was new.
    bool Add(const FieldState& state, std::uint16_t depth);
    void Unpack(size_t index, FieldState& state) const;
    std::size_t Hash(const std::uint8_t* key) const;
    void Grow(size_t slots);
    void Finish(Status status);

    std::shared_ptr<const FieldModel> _model;
    size_t _cells = 0;
    size_t _keyBytes = 0;
    std::vector<std::uint8_t> _keys;     // state i at i * _keyBytes
    std::vector<std::uint16_t> _depths;  // swipes from the start to state i
    std::vector<std::uint32_t> _slots;   // 0 empty, else state index + 1; a power of two in size
    size_t _next = 0;                    // the next state to expand
    size_t _maxStates = 0;
    Status _status = Status::Idle;
    int _fewest = -1;
};

}  // namespace Vantrel::Levels
