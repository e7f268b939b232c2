#include "levels/WinSearch.h"

namespace Vantrel::Levels {

std::string WinSearch::Key(const FieldState& state) const {
    // Two hit points per byte (they never exceed 9) and the position in front.
    std::string key;
    key.reserve(2 + (state.hp.size() + 1) / 2);
    key.push_back(static_cast<char>(state.position & 0xFF));
    key.push_back(static_cast<char>((state.position >> 8) & 0xFF));
    for (size_t i = 0; i < state.hp.size(); i += 2) {
        const unsigned lo = state.hp[i] & 0x0F;
        const unsigned hi = i + 1 < state.hp.size() ? (state.hp[i + 1] & 0x0F) : 0;
        key.push_back(static_cast<char>(lo | (hi << 4)));
    }
    return key;
}

void WinSearch::Start(std::shared_ptr<const FieldModel> model, const FieldState& state, size_t maxStates) {
    Stop();
    _model = std::move(model);
    _maxStates = maxStates;
    if (!_model) return;
    if (_model->IsWon(state)) {
        _status = Status::Winnable;
        _fewest = 0;
        return;
    }
    _seen.emplace(Key(state), 0);
    _queue.emplace_back(state, 0);
    _status = Status::Running;
}

void WinSearch::Stop() {
    _queue.clear();
    _seen.clear();
    _model.reset();
    _status = Status::Idle;
    _fewest = -1;
}

WinSearch::Status WinSearch::Step(size_t states) {
    if (_status != Status::Running) return _status;
    for (size_t n = 0; n < states; ++n) {
        if (_queue.empty()) {
            _status = Status::Unwinnable;
            _seen.clear();
            return _status;
        }
        auto [state, depth] = std::move(_queue.front());
        _queue.pop_front();
        for (SolverMove move : ALL_SOLVER_MOVES) {
            FieldState next = state;
            const MoveResult result = _model->ApplyMove(next, move);
            if (result.outcome != MoveOutcome::Moved) continue;
            if (_model->IsWon(next)) {
                _status = Status::Winnable;
                _fewest = depth + 1;
                _queue.clear();
                _seen.clear();
                return _status;
            }
            if (!_seen.emplace(Key(next), 0).second) continue;
            if (_seen.size() > _maxStates) {
                _status = Status::GaveUp;
                _queue.clear();
                _seen.clear();
                return _status;
            }
            _queue.emplace_back(std::move(next), depth + 1);
        }
    }
    return _status;
}

}  // namespace Vantrel::Levels
