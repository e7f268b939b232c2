/*
 * Keeps one list of enabled lights across all scenes and converts a light into the renderer's
 * value type. The enable and disable callbacks maintain the list, and Find picks the first active
 * entry that belongs to the given scene.
 */
#include "platform/render/scene/DirectionalLightSource.h"

#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace Platform {

PLATFORM_COMPONENT(DirectionalLightSource);

namespace {
std::vector<DirectionalLightSource*>& EnabledLights() {
    static std::vector<DirectionalLightSource*> list;
    return list;
}
}  // namespace

DirectionalLight DirectionalLightSource::ToLight(const glm::vec3& shadowCentre) const {
    DirectionalLight l;
    // Only the object's rotation aims the light; its position is not used.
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
    for (DirectionalLightSource* l : EnabledLights())
        if (l->GetObject().GetScene() == &scene && l->IsActiveAndEnabled()) return l;
    return nullptr;
}

void DirectionalLightSource::OnEnable() { EnabledLights().push_back(this); }
// Disabling and re-enabling a light moves it to the end of the list, so Find may then return
// another light of the same scene.
void DirectionalLightSource::OnDisable() { std::erase(EnabledLights(), this); }

void DirectionalLightSource::Reflect(Reflector& r) {
    r.Field("Colour", Colour);
    r.Field("Intensity", Intensity);
    r.Field("Shadows", Shadows);
    r.Field("ShadowStrength", ShadowStrength);
    r.Field("ShadowRadius", ShadowRadius);
    r.Field("RimStrength", RimStrength);
}

}  // namespace Platform
