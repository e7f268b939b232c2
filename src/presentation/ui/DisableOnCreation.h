// Deactivates its own object on creation, so authored helpers start hidden. No state.
#pragma once
#include "platform/scene/Component.h"

namespace Pellomar {

class DisableOnCreation : public Platform::Component {
public:
    void OnCreate() override;
};

}  // namespace Pellomar
