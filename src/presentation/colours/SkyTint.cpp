/*
 * Copies the sky's colour into the image as soon as the component is enabled and again after each
 * frame, so the tint follows a change of sky.
 */
#include "presentation/colours/SkyTint.h"

#include "platform/render/scene/SceneAtmosphere.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiImage.h"

namespace Vantrel::Environment {

PLATFORM_COMPONENT(SkyTint);

void SkyTint::OnEnable() { Apply(); }

void SkyTint::OnAfterFrame() { Apply(); }

void SkyTint::Apply() {
    auto* image = GetObject().GetComponent<Platform::UiImage>();
    if (!image) return;
    const glm::vec3 sky = Platform::SceneAtmosphere::CurrentSky().ColourAt(0.5f);
    // Read afresh on each call, so a fade that animates the alpha is not overwritten.
    const glm::vec4 own = image->Colour();
    image->SetColour({sky.r, sky.g, sky.b, own.a});
}

}  // namespace Vantrel::Environment
