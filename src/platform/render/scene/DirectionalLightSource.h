// The scene's sun: a light travelling along its object's forward axis, with colour, intensity and
// shadow settings. It holds values only; the render world copies them into the frame settings.
#pragma once
#include "platform/render/FrameSettings.h"
#include "platform/scene/Component.h"

namespace Platform {

class DirectionalLightSource : public Component {
public:
    glm::vec3 Colour{1.0f, 0.97f, 0.92f};
    float Intensity = 1.0f;
    bool Shadows = true;
    float ShadowStrength = 0.55f;
    float ShadowRadius = 12.0f;
    float RimStrength = 0.25f;

    // The renderer's light; the shadow region is centred on `shadowCentre`.
    DirectionalLight ToLight(const glm::vec3& shadowCentre = glm::vec3(0.0f)) const;

    // The enabled light of the scene that was enabled first (null when it has none). Lights keep a list
    // of themselves, so the renderer asks every frame without walking the scene.
    static DirectionalLightSource* Find(const class Scene& scene);

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Platform
