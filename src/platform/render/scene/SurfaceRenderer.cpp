/*
 * Manages a renderer's material slots and gives a slot its own clone when Material or Materials
 * first asks for it. The clone takes the shared asset's place in the slot, and its address goes
 * into _instances, which HasInstance searches to tell own copies from shared assets. A "Colour"
 * animation binding, registered during static initialisation, writes through the same path.
 */
#include "platform/render/scene/SurfaceRenderer.h"

#include <algorithm>

#include "platform/animation/AnimatedProperty.h"
#include "platform/scene/Reflect.h"

namespace Platform {
namespace {

// A renderer's colour goes to its own material instance, as animating one object must not recolour
// every object sharing the material.
class RendererColourBinding final : public PropertyBinding {
public:
    explicit RendererColourBinding(SurfaceRenderer& r) : _renderer(&r) {}
    bool Alive() const override { return static_cast<bool>(_renderer); }
    // Reads through SharedMaterial so that looking at the colour never makes a clone; a missing
    // renderer or material reads as white.
    glm::vec4 Read() const override {
        auto* r = _renderer.Get();
        auto m = r ? r->SharedMaterial() : nullptr;
        return m ? m->Colour() : glm::vec4(1.0f);
    }
    // The first write clones slot 0 through Material(); with an empty slot the value is dropped.
    void Write(const glm::vec4& v) override {
        auto* r = _renderer.Get();
        if (!r) return;
        if (auto m = r->Material()) m->SetColour(v);
    }

private:
    Ref<SurfaceRenderer> _renderer;
};

// An animation track on "<Renderer>.Colour" drives that binding, whichever renderer type it names.
[[maybe_unused]] const bool RENDERER_COLOUR_REGISTERED = [] {
    AnimatedProperties::RegisterForField("Colour", [](Component& c) -> std::unique_ptr<PropertyBinding> {
        if (auto* r = dynamic_cast<SurfaceRenderer*>(&c)) return std::make_unique<RendererColourBinding>(*r);
        return nullptr;
    });
    return true;
}();

}  // namespace

std::shared_ptr<MaterialAsset> SurfaceRenderer::SharedMaterial() const {
    return _materials.empty() ? nullptr : _materials.front();
}

void SurfaceRenderer::SetSharedMaterial(std::shared_ptr<MaterialAsset> material) {
    if (_materials.empty())
        _materials.push_back(std::move(material));
    else
        _materials.front() = std::move(material);
}

// With slots {A, B} where A is an instance, assigning {A, C} keeps A listed, while assigning {C,
// D} empties the list.
void SurfaceRenderer::SetSharedMaterials(std::vector<std::shared_ptr<MaterialAsset>> materials) {
    _materials = std::move(materials);
    // Forget instances no slot holds any more, so a pointer reused by a later allocation is not mistaken.
    std::erase_if(_instances, [this](const MaterialAsset* p) {
        return std::none_of(_materials.begin(), _materials.end(), [p](auto& m) { return m.get() == p; });
    });
}

bool SurfaceRenderer::HasInstance(size_t slot) const {
    if (slot >= _materials.size() || !_materials[slot]) return false;
    return std::find(_instances.begin(), _instances.end(), _materials[slot].get()) != _instances.end();
}

std::shared_ptr<MaterialAsset> SurfaceRenderer::InstanceAt(size_t slot) {
    if (slot >= _materials.size() || !_materials[slot]) return nullptr;
    if (!HasInstance(slot)) {
        // The clone must be in the slot before its address is recorded, since the slot is what
        // keeps it alive.
        _materials[slot] = _materials[slot]->Clone();
        _instances.push_back(_materials[slot].get());
    }
    return _materials[slot];
}

std::shared_ptr<MaterialAsset> SurfaceRenderer::Material() { return InstanceAt(0); }

std::vector<std::shared_ptr<MaterialAsset>> SurfaceRenderer::Materials() {
    // Empty slots stay null in the result, so positions still match the slots.
    for (size_t i = 0; i < _materials.size(); ++i) InstanceAt(i);
    return _materials;
}

void SurfaceRenderer::Reflect(Reflector& r) {
    r.Assets("Materials", _materials);
    r.Field("CastShadows", _castShadows);
    r.Field("ReceiveShadows", _receiveShadows);
}

}  // namespace Platform
