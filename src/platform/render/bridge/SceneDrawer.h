// The scene half of a drawn frame: gathers the scene through the render world (meshes, particles, the
// main camera as the camera brain left it, sun and sky) and submits it to the renderer, keeping the
// GPU handles cached between frames. It begins the renderer's frame; the caller adds UI and ends it.
#pragma once
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>

#include "platform/render/Handles.h"
#include "platform/render/scene/RenderWorld.h"

namespace Platform {

class Renderer;
class Scene;

class SceneDrawer {
public:
    SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // Begins the renderer's frame at `size` pixels and submits everything the scene shows.
    void Draw(Renderer& renderer, const Scene& scene, glm::ivec2 size);
    // What the last Draw submitted (item and particle batch counts, camera found or not).
    int LastItemCount() const { return _lastItems; }
    int LastParticleBatchCount() const { return _lastBatches; }
    bool LastHadCamera() const { return _lastHadCamera; }

    // Frees every GPU object this drawer made; call before the renderer shuts down.
    void Release(Renderer& renderer);

private:
    TextureHandle Texture(const std::string& name);

    RenderWorld _world;
    Renderer* _renderer = nullptr;
    std::unordered_map<std::string, TextureHandle> _textures;
    int _lastItems = 0;
    int _lastBatches = 0;
    bool _lastHadCamera = false;
};

}  // namespace Platform
