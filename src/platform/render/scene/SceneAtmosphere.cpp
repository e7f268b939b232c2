/*
 * Keeps the sky material, ambient light and fog in one static State, built on the first call to
 * Get, which every accessor goes through.
 */
#include "platform/render/scene/SceneAtmosphere.h"

namespace Platform {
namespace {
struct State {
    std::shared_ptr<MaterialAsset> sky;
    Ambient ambient;
    Fog fog;
};
State& Get() {
    static State s;
    return s;
}
}  // namespace

std::shared_ptr<MaterialAsset> SceneAtmosphere::Skybox() { return Get().sky; }
void SceneAtmosphere::SetSkybox(std::shared_ptr<MaterialAsset> material) { Get().sky = std::move(material); }
Sky SceneAtmosphere::CurrentSky() { return Get().sky ? Get().sky->AsSky() : Sky{}; }
Ambient SceneAtmosphere::AmbientLight() { return Get().ambient; }
void SceneAtmosphere::SetAmbientLight(const Ambient& ambient) { Get().ambient = ambient; }
Fog SceneAtmosphere::Distance() { return Get().fog; }
void SceneAtmosphere::SetDistance(const Fog& fog) { Get().fog = fog; }
// Replacing the whole State also gives up this class's share in the sky material.
void SceneAtmosphere::Reset() { Get() = State{}; }

}  // namespace Platform
