#include "platform/render/scene/SurfaceRenderer.h"

#include <algorithm>

#include "platform/scene/Reflect.h"

namespace Platform {

std::shared_ptr<MaterialAsset> SurfaceRenderer::SharedMaterial() const {
    return _materials.empty() ? nullptr : _materials.front();
}

void SurfaceRenderer::SetSharedMaterial(std::shared_ptr<MaterialAsset> material) {
    if (_materials.empty())
        _materials.push_back(std::move(material));
    else
        _materials.front() = std::move(material);
}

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
        _materials[slot] = _materials[slot]->Clone();
        _instances.push_back(_materials[slot].get());
    }
    return _materials[slot];
}

std::shared_ptr<MaterialAsset> SurfaceRenderer::Material() { return InstanceAt(0); }

std::vector<std::shared_ptr<MaterialAsset>> SurfaceRenderer::Materials() {
    for (size_t i = 0; i < _materials.size(); ++i) InstanceAt(i);
    return _materials;
}

void SurfaceRenderer::Reflect(Reflector& r) {
    r.Assets("Materials", _materials);
    r.Field("CastShadows", _castShadows);
    r.Field("ReceiveShadows", _receiveShadows);
}

}  // namespace Platform
