// The material side shared by every renderer component: the ordered material slots, shared assets
// versus this renderer's own instances (made on first read through Material()/Materials()), and the
// shadow switches. Geometry belongs to the concrete renderers.
#pragma once
#include <memory>
#include <vector>

#include "platform/render/scene/MaterialAsset.h"
#include "platform/scene/Component.h"

namespace Platform {

class SurfaceRenderer : public Component {
public:
    SurfaceRenderer() = default;

    // Slot 0 as it stands (possibly an instance made earlier), without copying anything.
    std::shared_ptr<MaterialAsset> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<MaterialAsset> material);
    const std::vector<std::shared_ptr<MaterialAsset>>& SharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<MaterialAsset>> materials);

    // This renderer's own copy of slot 0: the first read clones the shared material into an instance,
    // later reads return that instance. Null when the slot is empty.
    std::shared_ptr<MaterialAsset> Material();
    // Every slot as this renderer's own instance (cloned where needed), as a copy of the list.
    std::vector<std::shared_ptr<MaterialAsset>> Materials();
    // Assigns slot 0 as given (no copy is made).
    void SetMaterial(std::shared_ptr<MaterialAsset> material) { SetSharedMaterial(std::move(material)); }
    // Assigns all slots as given; slots holding one of this renderer's instances stay instances.
    void SetMaterials(std::vector<std::shared_ptr<MaterialAsset>> materials) {
        SetSharedMaterials(std::move(materials));
    }
    // True when the slot holds an instance this renderer made.
    bool HasInstance(size_t slot = 0) const;

    bool CastShadows() const { return _castShadows; }
    void SetCastShadows(bool v) { _castShadows = v; }
    bool ReceiveShadows() const { return _receiveShadows; }
    void SetReceiveShadows(bool v) { _receiveShadows = v; }

    void Reflect(Reflector& r) override;

protected:
    std::shared_ptr<MaterialAsset> InstanceAt(size_t slot);

    std::vector<std::shared_ptr<MaterialAsset>> _materials;
    // The instances this renderer made; identity only, the slots own them.
    std::vector<const MaterialAsset*> _instances;
    bool _castShadows = true;
    bool _receiveShadows = true;
};

}  // namespace Platform
