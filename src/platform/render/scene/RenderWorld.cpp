/*
 * Draws a scene in two halves: Gather copies what is needed into a SceneFrame, and Submit turns
 * that frame into renderer calls. Submit first drops materials whose assets have died, then begins
 * the renderer's frame, then resolves items through MeshFor and MaterialFor, which create handles
 * on first sight and keep them in the instance's maps. Mesh handles are found by string key and
 * stay until Release, while materials are found by asset address and use and have their values
 * sent again on later lookups. The cached handles belong to the renderer that made them, so one
 * instance must be given the same Renderer throughout.
 */
#include "platform/render/scene/RenderWorld.h"

#include "platform/render/Renderer.h"
#include "platform/render/scene/DirectionalLightSource.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/render/scene/ParticleSystem.h"
#include "platform/render/scene/ParticleSystemRenderer.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/render/scene/SceneAtmosphere.h"
#include "platform/scene/Scene.h"

namespace Platform {

SceneFrame RenderWorld::Gather(const Scene& scene) {
    SceneFrame frame;
    // A main camera living in another scene is ignored; the frame then keeps its default view and
    // sky clear.
    if (RenderCamera* cam = RenderCamera::Main(); cam && cam->GetObject().GetScene() == &scene) {
        frame.HasCamera = true;
        frame.Settings.View = cam->ToCamera();
        frame.ClearWithSky = cam->Clear == CameraClear::Sky;
        frame.ClearColour = cam->BackgroundColour;
    }
    // The light is aimed around a point ahead of the view: a camera at (0, 2, 0) facing (0, 0, -1)
    // gives a focus of (0, 2, -10).
    const glm::vec3 focus = frame.Settings.View.Position + frame.Settings.View.Forward() * 10.0f;
    if (auto* light = DirectionalLightSource::Find(scene))
        frame.Settings.Light = light->ToLight(focus);
    else
        frame.Settings.Light.ShadowCentre = focus;
    frame.Settings.AmbientLight = SceneAtmosphere::AmbientLight();
    frame.Settings.Distance = SceneAtmosphere::Distance();
    if (frame.ClearWithSky) {
        frame.Settings.Background = SceneAtmosphere::CurrentSky();
    } else {
        // A solid clear is a sky of one colour, so fog still melts into what is behind.
        const glm::vec3 c(frame.ClearColour);
        frame.Settings.Background = Sky{c, c, c, false, 0.5f};
    }

    for (auto& root : scene.Roots()) {
        for (auto* r : root->GetComponentsInChildren<MeshRenderer>()) {
            if (!r->Enabled()) continue;
            auto mesh = r->Mesh();
            // Items without geometry stop here, which is what lets MeshFor dereference the item's
            // mesh unchecked.
            if (!mesh) continue;
            SceneDrawItem item;
            item.MeshKey = r->MeshKey();
            item.Mesh = std::move(mesh);
            item.Material = r->SharedMaterial();
            item.Model = r->GetTransform().LocalToWorld();
            item.CastsShadow = r->CastShadows();
            frame.Items.push_back(std::move(item));
        }
        for (auto* ps : root->GetComponentsInChildren<ParticleSystem>()) {
            if (!ps->Enabled() || ps->ParticleCount() == 0) continue;
            // The renderer component is optional: without one the batch has a null material and
            // unscaled sizes, while a disabled one hides the particles.
            auto* pr = ps->GetObject().GetComponent<ParticleSystemRenderer>();
            if (pr && !pr->Enabled()) continue;
            SceneParticleBatch batch;
            batch.Material = pr ? pr->SharedMaterial() : nullptr;
            ps->CollectParticles(batch.Particles);
            // Scaling touches the batch's own vector: a size of 0.5 with a SizeScale of 2 is
            // submitted as 1.0.
            if (pr && pr->SizeScale != 1.0f)
                for (auto& p : batch.Particles) p.Size *= pr->SizeScale;
            frame.Particles.push_back(std::move(batch));
        }
    }
    return frame;
}

MeshHandle RenderWorld::MeshFor(Renderer& renderer, const SceneDrawItem& item) {
    // The key alone decides, so geometry that changes under a known key is not uploaded again; new
    // geometry needs a new key.
    if (auto it = _meshes.find(item.MeshKey); it != _meshes.end()) return it->second;
    MeshHandle h = renderer.CreateMesh(*item.Mesh);
    _meshes[item.MeshKey] = h;
    return h;
}

MaterialHandle RenderWorld::MaterialFor(Renderer& renderer, const std::shared_ptr<MaterialAsset>& material,
                                        Use use) {
    if (!material) {
        if (!_plain) _plain = renderer.CreateMaterial(Material{});
        return _plain;
    }
    // This is a local copy, so the texture and flag overrides below never reach the asset.
    Material value = material->Value();
    if (_textures && !material->TextureName().empty()) value.Texture = _textures(material->TextureName());
    if (use == Use::SurfaceNoShadow) value.CastsShadow = false;
    // Billboards are lit by nothing and blend over the scene.
    if (use == Use::Particles) {
        value.Unlit = true;
        value.Transparent = true;
        value.CastsShadow = false;
    }
    // The use is part of the key because the flags above differ by use: one asset on a casting and
    // a non-casting item gets two handles, and neither overwrites the other's values.
    const auto key = std::make_pair(material.get(), use);
    auto it = _materials.find(key);
    // An entry whose asset died belongs to an earlier object at the same address.
    if (it != _materials.end() && it->second.asset.expired()) {
        renderer.DestroyMaterial(it->second.handle);
        _materials.erase(it);
        it = _materials.end();
    }
    if (it == _materials.end()) {
        // The entry holds the asset weakly, so caching does not keep it alive and its death can be
        // noticed.
        MaterialEntry e{material, renderer.CreateMaterial(value)};
        _materials[key] = e;
        return e.handle;
    }
    renderer.SetMaterial(it->second.handle, value);
    return it->second.handle;
}

// The frame's items and batches share ownership of their materials, so the sweep below cannot drop
// one that is about to be drawn.
void RenderWorld::Submit(Renderer& renderer, const SceneFrame& frame, glm::ivec2 size) {
    // Materials whose assets are gone free their GPU slot.
    for (auto it = _materials.begin(); it != _materials.end();) {
        if (it->second.asset.expired()) {
            renderer.DestroyMaterial(it->second.handle);
            it = _materials.erase(it);
        } else {
            ++it;
        }
    }
    renderer.BeginFrame(size, frame.Settings);
    for (const auto& item : frame.Items) {
        DrawItem d;
        d.Mesh = MeshFor(renderer, item);
        d.Material =
            MaterialFor(renderer, item.Material, item.CastsShadow ? Use::Surface : Use::SurfaceNoShadow);
        d.Model = item.Model;
        renderer.Submit(d);
    }
    for (const auto& batch : frame.Particles)
        renderer.SubmitParticles(MaterialFor(renderer, batch.Material, Use::Particles), batch.Particles);
}

// Clearing the maps and the plain handle makes a second call harmless and lets a later Submit
// upload everything afresh.
void RenderWorld::Release(Renderer& renderer) {
    for (auto& [key, h] : _meshes) renderer.DestroyMesh(h);
    for (auto& [key, e] : _materials) renderer.DestroyMaterial(e.handle);
    if (_plain) renderer.DestroyMaterial(_plain);
    _meshes.clear();
    _materials.clear();
    _plain = {};
}

}  // namespace Platform
