// What a swipe detector asks of the field mover in the finger-hold scheme: its state, so that a swipe
// reaches it only while it waits for input. FieldMover is the one implementation; the container hands
// it out under this type too, so the input layer needs no header of the field.
#pragma once
#include "core/BaseGameBehaviour.h"
#include "core/FieldMoverState.h"

namespace Vantrel::Objects {

class SwipeGate : public BaseGameObject {
public:
    virtual FieldMoverState State() const = 0;
};

}  // namespace Vantrel::Objects
