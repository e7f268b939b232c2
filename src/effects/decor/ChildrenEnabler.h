// Activates every direct child of its object at start, so authored scenes can keep pieces switched
// off until they run. It does nothing afterwards.
#pragma once
#include "platform/scene/Component.h"

namespace Vantrel::Tools {

class ChildrenEnabler : public Platform::Component {
public:
    void OnStart() override;
};

}  // namespace Vantrel::Tools
