/*
 * Draws a scene by gathering it into a SceneFrame, noting its counts and submitting it through the
 * render world. Texture names come back through a resolver to a cache that generates images on
 * demand. Draw stores the renderer the cache needs, and Release drops both that pointer and the
 * handles.
 */
#include "platform/render/bridge/SceneDrawer.h"

#include "platform/image/Image.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"

namespace Platform {

SceneDrawer::SceneDrawer() {
    // The callback holds this drawer's address, so the object must stay where it was constructed.
    _world.SetTextureResolver([this](const std::string& name) { return Texture(name); });
}

// Materials name generated surfaces only; there are no image files to load.
TextureHandle SceneDrawer::Texture(const std::string& name) {
    if (auto it = _textures.find(name); it != _textures.end()) return it->second;
    TextureHandle handle;
    if (_renderer) {
        if (name == "checker")
            handle =
                _renderer->CreateTexture(MakeCheckerImage(64, 8, {255, 255, 255, 255}, {200, 200, 200, 255}));
        else if (name == "noise")
            handle = _renderer->CreateTexture(MakeNoiseImage(128, 7, {230, 230, 230, 255}, 25));
        else
            Log::Error("render: unknown texture '" + name + "' (drawn untextured)");
    }
    // An unknown name is stored with its empty handle too, so its error is not logged again until
    // Release clears the map.
    _textures[name] = handle;
    return handle;
}

void SceneDrawer::Draw(Renderer& renderer, const Scene& scene, glm::ivec2 size) {
    _renderer = &renderer;
    const SceneFrame frame = RenderWorld::Gather(scene);
    _lastItems = static_cast<int>(frame.Items.size());
    _lastBatches = static_cast<int>(frame.Particles.size());
    _lastHadCamera = frame.HasCamera;
    _world.Submit(renderer, frame, size);
}

void SceneDrawer::Release(Renderer& renderer) {
    _world.Release(renderer);
    for (auto& [name, handle] : _textures)
        if (handle) renderer.DestroyTexture(handle);
    _textures.clear();
    _renderer = nullptr;
}

}  // namespace Platform
