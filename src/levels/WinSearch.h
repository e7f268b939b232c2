// A search for a win from a live field that runs a little at a time: breadth first over the states a
// field model can reach, a bounded number of states per call, so it can share frames with play. It
// owns its queue and visited set; the rules are FieldModel's.
#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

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
    size_t StatesSeen() const { return _seen.size(); }

private:
    std::string Key(const FieldState& state) const;

    std::shared_ptr<const FieldModel> _model;
    std::deque<std::pair<FieldState, int>> _queue;
    std::unordered_map<std::string, char> _seen;
    size_t _maxStates = 0;
    Status _status = Status::Idle;
    int _fewest = -1;
};

}  // namespace Vantrel::Levels
