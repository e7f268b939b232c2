// Gives the UI image on its object the colour of the sky now drawn (its middle), keeping the image's
// own alpha: a screen fade that goes to the sky instead of to white. It owns nothing else.
#pragma once
#include "platform/scene/Component.h"

namespace Vantrel::Environment {

class SkyTint : public Platform::Component {
public:
    void OnEnable() override;
    void OnAfterFrame() override;
    void Apply();
};

}  // namespace Vantrel::Environment
