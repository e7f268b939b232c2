// The character's cloth switch. Cloth is not simulated on this platform yet; the component is the
// on/off state that re-parenting toggles, kept so data and code already speak about it.
#pragma once
#include "platform/scene/Component.h"

namespace Vantrel::Characters {

class ClothSimulation : public Platform::Component {
public:
    void Reflect(Platform::Reflector& r) override;
    // How often the switch went off and on again (for tests and tools).
    int ToggleCount() const { return _toggleCount; }
    void OnEnable() override { ++_toggleCount; }

private:
    int _toggleCount = 0;
};

}  // namespace Vantrel::Characters
