// A minimal open/closed UI element: its scene object is active exactly while it is open. Owns the
// state only; what opening shows is the subclass's.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/scene/EnumNames.h"
#include "presentation/ui/BaseUIBehaviour.h"

namespace Pellomar {

class BaseUI : public BaseUIBehaviour {
public:
    enum class State : std::int32_t { None = 0, Opened = 1, Closed = 2 };

    bool IsOpened() const { return _state == State::Opened; }
    State CurrentState() const { return _state; }

    void Init() override;
    virtual void Open();
    virtual void Close();

private:
    void SetState(State state);

    State _state = State::None;
};

}  // namespace Pellomar
