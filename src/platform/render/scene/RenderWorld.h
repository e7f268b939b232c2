// Turns a scene into what the GPU renderer draws: one pass over the active renderers collects a plain
// frame description (mesh key + geometry, material, matrix; particle batches; camera, light, sky, fog)
// that needs no GL, and a RenderWorld instance uploads and submits it, caching mesh and material
// handles between frames. It does not begin or end the renderer's frame beyond Draw's BeginFrame.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/DrawItem.h"
#include "platform/render/FrameSettings.h"
#include "platform/render/Handles.h"
#include "platform/render/MeshData.h"
#include "platform/render/scene/MaterialAsset.h"

namespace Platform {

class Scene;
class Renderer;

struct SceneDrawItem {
    std::string MeshKey;
    std::shared_ptr<const MeshData> Mesh;
    std::shared_ptr<MaterialAsset> Material;  // may be null: drawn with a plain white material
    glm::mat4 Model{1.0f};
    bool CastsShadow = true;
};

struct SceneParticleBatch {
    std::shared_ptr<MaterialAsset> Material;
    std::vector<Particle> Particles;
};

struct SceneFrame {
    bool HasCamera = false;  // false: the scene has no enabled camera; Settings.View is a default
    glm::vec4 ClearColour{0.0f};
    bool ClearWithSky = true;
    FrameSettings Settings;
    std::vector<SceneDrawItem> Items;
    std::vector<SceneParticleBatch> Particles;
};

class RenderWorld {
public:
    using TextureResolver = std::function<TextureHandle(const std::string& name)>;

    RenderWorld() = default;
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    // Walks the scene (active objects, enabled renderers only) in hierarchy order. Pure CPU.
    static SceneFrame Gather(const Scene& scene);

    // How texture names of materials become handles (none: materials draw untextured).
    void SetTextureResolver(TextureResolver resolver) { _textures = std::move(resolver); }
    // Uploads what is new, refreshes material values, begins the renderer's frame with the frame's
    // settings and submits every item and particle batch. The caller ends the frame.
    void Submit(Renderer& renderer, const SceneFrame& frame, glm::ivec2 size);
    void Draw(Renderer& renderer, const Scene& scene, glm::ivec2 size) {
        Submit(renderer, Gather(scene), size);
    }
    // Destroys every handle this world created (call before the renderer shuts down).
    void Release(Renderer& renderer);

private:
    MeshHandle MeshFor(Renderer& renderer, const SceneDrawItem& item);
    // One GPU material per asset and use: lit surface, surface casting no shadow, particles.
    enum class Use { Surface, SurfaceNoShadow, Particles };
    MaterialHandle MaterialFor(Renderer& renderer, const std::shared_ptr<MaterialAsset>& material, Use use);

    struct MaterialEntry {
        std::weak_ptr<MaterialAsset> asset;
        MaterialHandle handle;
    };
    std::unordered_map<std::string, MeshHandle> _meshes;
    std::map<std::pair<const MaterialAsset*, Use>, MaterialEntry> _materials;
    MaterialHandle _plain;
    TextureResolver _textures;
};

}  // namespace Platform
