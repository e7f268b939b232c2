/*
 * Decides after each frame whether the ring is drawn and how large it is. Visibility follows the
 * character's state, and the scale is worked out afresh from the authored one, so no animation
 * state is kept between frames.
 */
#include "field/CharacterMarker.h"

#include <cmath>

#include "field/Character.h"
#include "platform/animation/ReducedMotion.h"
#include "platform/render/scene/SurfaceRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

namespace Vantrel::Characters {

PLATFORM_COMPONENT(CharacterMarker);

void CharacterMarker::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Ref("Character", _character);
    r.Field("PulseAmount", PulseAmount);
    r.Field("PulseRate", PulseRate);
}

// Kept as the fixed base for every breath; scaling the current value instead would compound from
// frame to frame.
void CharacterMarker::OnCreate() { _authoredScale = GetObject().GetTransform().LocalScale(); }

bool CharacterMarker::Shown() const { return _character && _character->State() != CharacterState::Dead; }

void CharacterMarker::OnAfterFrame() {
    const bool shown = Shown();
    for (auto* renderer : GetObject().GetComponentsInChildren<Platform::SurfaceRenderer>(true))
        if (renderer->Enabled() != shown) renderer->SetEnabled(shown);
    if (!shown) return;
    float breath = 0.0f;
    if (!Platform::ReducedMotion::On()) {
        // Game time, so a pause holds the ring still too.
        const float phase = Platform::Time::TimeSinceStart() * PulseRate * 6.28318530718f;
        // The cosine term runs from 0 to 2, so breath stays between 0 and PulseAmount: 0.12 scales
        // the ring from 1 to 1.12 times its authored size.
        breath = PulseAmount * 0.5f * (1.0f - std::cos(phase));
    }
    GetObject().GetTransform().SetLocalScale(_authoredScale * (1.0f + breath));
}

}  // namespace Vantrel::Characters
