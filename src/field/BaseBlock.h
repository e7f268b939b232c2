// One square block of a field: hit points, type, damage and death (burst and break sound), and the
// colour it takes from the level's preset. Placing blocks and searching moves are the Field's.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/BaseGameBehaviour.h"
#include "field/BlockType.h"
#include "field/FieldTypes.h"
#include "platform/scene/Ref.h"

namespace Platform {
class MaterialAsset;
}

namespace Vantrel::Levels::Objects {

class HitPointPips;

class BaseBlock : public Vantrel::Objects::BaseGameObject {
public:
    void Reflect(Platform::Reflector& r) override;

    std::int32_t Hp() const { return _hp; }
    bool IsStartBlock() const { return _isStartBlock; }
    BlockType Type() const { return _type; }
    bool IsDead() const { return _isDead; }

    // One pass of the character off this block; a Hard block keeps its hit points.
    void AddDamage(std::int32_t damage);

    void SetupColors(const std::shared_ptr<Vantrel::Objects::ColorsPreset>& preset);

    BaseFracturedObject* FracturedObject() const { return _fracturedObject.Get(); }
    std::int32_t BaseColorIndex() const { return _baseColorIndex; }
    const std::shared_ptr<Vantrel::Objects::ColorsPreset>& ColorsPreset() const { return _colorsPreset; }

private:
    bool ListensToGameEvents() const override { return false; }
    bool UsesFrameHooks() const override { return false; }
    std::int32_t CalculateDamageByBlockType(std::int32_t damage) const;
    void Die();
    void ConvertToBaseCube();
    void SetBaseColorMaterials(const std::shared_ptr<Platform::MaterialAsset>& material);

    Platform::Ref<Sounds::GameSound> _sounds;
    std::int32_t _hp = 0;
    bool _isStartBlock = false;
    BlockType _type = BlockType::Base;
    bool _isDead = false;
    Platform::Ref<BaseFracturedObject> _fracturedObject;
    // The hit points shown by shape on the top face (none on a block without pips).
    Platform::Ref<HitPointPips> _hitPointPips;
    std::int32_t _baseColorIndex = 0;
    std::vector<Platform::Ref<Platform::MeshRenderer>> _baseColorMeshRenderers;
    std::vector<Platform::Ref<Platform::ParticleSystemRenderer>> _baseColorParticleSystemsRenderers;
    // Whether the burst its fractured object makes at the break takes the block's colour.
    bool _colourBurst = false;
    std::shared_ptr<Vantrel::Objects::ColorsPreset> _colorsPreset;
};

}  // namespace Vantrel::Levels::Objects
