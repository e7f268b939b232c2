// Scene-wide look that no single object owns: the sky material, ambient light and distance fog.
// Process-wide (one scene plays at a time); the render world reads it every frame.
#pragma once
#include <memory>

#include "platform/render/FrameSettings.h"
#include "platform/render/scene/MaterialAsset.h"

namespace Platform {

class SceneAtmosphere {
public:
    // The sky material (may be null: the renderer's default gradient is used).
    static std::shared_ptr<MaterialAsset> Skybox();
    static void SetSkybox(std::shared_ptr<MaterialAsset> material);
    // The sky gradient actually drawn: the sky material's, or the default.
    static Sky CurrentSky();

    static Ambient AmbientLight();
    static void SetAmbientLight(const Ambient& ambient);
    static Fog Distance();
    static void SetDistance(const Fog& fog);

    // Back to the defaults (tests, scene change).
    static void Reset();
};

}  // namespace Platform
