#include "platform/render/scene/DirectionalLightSource.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace Platform {

PLATFORM_COMPONENT(DirectionalLightSource);

DirectionalLight DirectionalLightSource::ToLight(const glm::vec3& shadowCentre) const {
    DirectionalLight l;
    l.Direction = GetTransform().Forward();
    l.Colour = Colour;
    l.Intensity = Intensity;
    l.Shadows = Shadows;
    l.ShadowStrength = ShadowStrength;
    l.ShadowCentre = shadowCentre;
    l.ShadowRadius = ShadowRadius;
    l.RimStrength = RimStrength;
    return l;
}

DirectionalLightSource* DirectionalLightSource::Find(const Scene& scene) {
    for (auto& root : scene.Roots())
        for (auto* l : root->GetComponentsInChildren<DirectionalLightSource>())
            if (l->IsActiveAndEnabled()) return l;
    return nullptr;
}

void DirectionalLightSource::Reflect(Reflector& r) {
    r.Field("Colour", Colour);
    r.Field("Intensity", Intensity);
    r.Field("Shadows", Shadows);
    r.Field("ShadowStrength", ShadowStrength);
    r.Field("ShadowRadius", ShadowRadius);
    r.Field("RimStrength", RimStrength);
}

}  // namespace Platform
