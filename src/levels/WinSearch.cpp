#include "levels/WinSearch.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Vantrel::Levels {

namespace {
// The table starts small (most fields are decided in a few hundred states) and, once a search passes
// this many, takes its full size at once while moving it is still cheap.
constexpr size_t EARLY_STATES = 1024;
constexpr size_t FIRST_SLOTS = 2 * EARLY_STATES;

size_t SlotsFor(size_t states) {
    size_t slots = FIRST_SLOTS;
    while (slots < 2 * states) slots *= 2;
    return slots;
}
}  // namespace

std::size_t WinSearch::Hash(const std::uint8_t* key) const {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(key), _keyBytes));
}

void WinSearch::Grow(size_t slots) {
    _slots.assign(slots, 0);
    const size_t mask = slots - 1;
    for (size_t i = 0; i < _depths.size(); ++i) {
        size_t at = Hash(&_keys[i * _keyBytes]) & mask;
        while (_slots[at] != 0) at = (at + 1) & mask;
        _slots[at] = static_cast<std::uint32_t>(i + 1);
    }
}

bool WinSearch::Add(const FieldState& state, std::uint16_t depth) {
    const size_t index = _depths.size();
    _keys.resize((index + 1) * _keyBytes);
    std::uint8_t* key = &_keys[index * _keyBytes];
    key[0] = static_cast<std::uint8_t>(state.position & 0xFF);
    key[1] = static_cast<std::uint8_t>((state.position >> 8) & 0xFF);
    for (size_t i = 0; i < _cells; i += 2) {
        const unsigned lo = state.hp[i] & 0x0F;
        const unsigned hi = i + 1 < _cells ? (state.hp[i + 1] & 0x0F) : 0;
        key[2 + i / 2] = static_cast<std::uint8_t>(lo | (hi << 4));
    }
    const size_t mask = _slots.size() - 1;
    size_t at = Hash(key) & mask;
    for (; _slots[at] != 0; at = (at + 1) & mask)
        if (std::memcmp(&_keys[(_slots[at] - 1) * _keyBytes], key, _keyBytes) == 0) {
            _keys.resize(index * _keyBytes);
            return false;
        }
    _slots[at] = static_cast<std::uint32_t>(index + 1);
    _depths.push_back(depth);
    if (_depths.size() == EARLY_STATES) {
        _keys.reserve((_maxStates + 2) * _keyBytes);
        _depths.reserve(_maxStates + 2);
        Grow(SlotsFor(_maxStates + 2));
    } else if (_depths.size() * 2 > _slots.size()) {
        Grow(_slots.size() * 2);
    }
    return true;
}

void WinSearch::Unpack(size_t index, FieldState& state) const {
    const std::uint8_t* key = &_keys[index * _keyBytes];
    state.position = key[0] | (key[1] << 8);
    state.hp.resize(_cells);
    for (size_t i = 0; i < _cells; ++i) state.hp[i] = (key[2 + i / 2] >> ((i % 2) * 4)) & 0x0F;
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
    _cells = state.hp.size();
    _keyBytes = 2 + (_cells + 1) / 2;
    _slots.assign(FIRST_SLOTS, 0);
    Add(state, 0);
    _status = Status::Running;
}

void WinSearch::Finish(Status status) {
    _status = status;
    // A few large buffers: cheap to hand back, and nothing of a decided search is needed again.
    _keys = {};
    _depths = {};
    _slots = {};
    _next = 0;
}

void WinSearch::Stop() {
    Finish(Status::Idle);
    _model.reset();
    _fewest = -1;
}

WinSearch::Status WinSearch::Step(size_t states) {
    if (_status != Status::Running) return _status;
    FieldState state, next;
    for (size_t n = 0; n < states; ++n) {
        if (_next >= _depths.size()) {
            Finish(Status::Unwinnable);
            return _status;
        }
        const std::uint16_t depth = _depths[_next];
        Unpack(_next++, state);
        for (SolverMove move : ALL_SOLVER_MOVES) {
            next = state;
            if (_model->Slide(next, move).outcome != MoveOutcome::Moved) continue;
            if (_model->IsWon(next)) {
                _fewest = depth + 1;
                Finish(Status::Winnable);
                return _status;
            }
            if (!Add(next, static_cast<std::uint16_t>(depth + 1))) continue;
            if (_depths.size() > _maxStates) {
                Finish(Status::GaveUp);
                return _status;
            }
        }
    }
    return _status;
}

}  // namespace Vantrel::Levels
