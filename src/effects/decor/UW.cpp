#include "effects/decor/UW.h"

#include "platform/render/scene/SurfaceRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

void UW::OnFrame() {
    auto* renderer = GetObject().GetComponent<Platform::SurfaceRenderer>();
    if (!renderer) return;
    // Material() is the renderer's own instance, so pieces sharing the asset do not scroll with it.
    std::shared_ptr<Platform::MaterialAsset> material = renderer->Material();
    if (!material) return;
    const float t = Platform::Time::TimeSinceStart();
    material->SetTextureOffset(glm::vec2(t * ScrollX, t * ScrollY));
}

void UW::Reflect(Platform::Reflector& r) {
    r.Field("ScrollX", ScrollX);
    r.Field("ScrollY", ScrollY);
}

PLATFORM_COMPONENT(UW);
