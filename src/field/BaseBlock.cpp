/*
 * Takes a block from its first colouring to its break. SetupColors stores the preset, shows the
 * pips and picks a material by colour index, or the double-hit-point one at two hit points.
 * AddDamage then lowers the hit points and, by what is left, updates the pips, returns to the
 * indexed colour or calls Die. Both looks go through SetBaseColorMaterials, so the preset must be
 * in place before damage for the look to change.
 */
#include "field/BaseBlock.h"

#include "effects/BaseFracturedObject.h"
#include "field/HitPointPips.h"
#include "platform/log/Log.h"
#include "platform/render/scene/MaterialAsset.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/render/scene/ParticleSystemRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

#include "presentation/colours/ColorsPreset.h"
#include "presentation/feedback/GameSound.h"

namespace Vantrel::Levels::Objects {

void BaseBlock::Reflect(Platform::Reflector& r) {
    BaseGameObject::Reflect(r);
    r.Inject(_sounds);
    r.Field("Hp", _hp);
    r.Field("IsStartBlock", _isStartBlock);
    r.Field("Type", _type);
    r.Field("IsDead", _isDead);
    r.Ref("FracturedObject", _fracturedObject);
    r.Ref("HitPointPips", _hitPointPips);
    r.Field("BaseColorIndex", _baseColorIndex);
    r.Refs("BaseColorMeshRenderers", _baseColorMeshRenderers);
    r.Refs("BaseColorParticleSystemsRenderers", _baseColorParticleSystemsRenderers);
    r.Field("ColourBurst", _colourBurst);
}

// A hit can skip a stage: from 2 hit points, damage of 1 shows one pip and swaps the material,
// while damage of 2 goes straight to Die and leaves both as they were. Once dead, further hits
// return at the top, so the burst and the sound are not repeated.
void BaseBlock::AddDamage(std::int32_t damage) {
    if (_isDead) return;
    if (_type != BlockType::Hard) _hp -= damage;
    if (_hitPointPips && _hp > 0) _hitPointPips->Show(_hp, true);
    // These run for a Hard block too, against its unchanged hit points.
    if (_hp == 1) ConvertToBaseCube();
    if (_hp <= 0) Die();
}

std::int32_t BaseBlock::CalculateDamageByBlockType(std::int32_t damage) const {
    return _type == BlockType::Hard ? 0 : damage;
}

void BaseBlock::Die() {
    _isDead = true;
    if (_fracturedObject) _fracturedObject->Break();
    if (_sounds)
        _sounds->PlayBlockBreak();
    else
        Platform::Log::ErrorOnce("BaseBlock: no GameSound injected; blocks break silently");
}

void BaseBlock::ConvertToBaseCube() {
    // Without a preset (a block damaged before colours were applied) there is no look to change to.
    if (!_colorsPreset) return;
    const auto& materials = _colorsPreset->BaseCubeMaterials;
    // An index outside the list keeps the present look, whereas SetupColors in the same case hands
    // on an empty material.
    if (_baseColorIndex < 0 || static_cast<size_t>(_baseColorIndex) >= materials.size()) return;
    SetBaseColorMaterials(materials[static_cast<size_t>(_baseColorIndex)]);
}

void BaseBlock::SetupColors(const std::shared_ptr<Vantrel::Objects::ColorsPreset>& preset) {
    _colorsPreset = preset;
    if (_hitPointPips) _hitPointPips->Show(_hp, false);
    if (!preset) return;
    const auto& materials = preset->BaseCubeMaterials;
    std::shared_ptr<Platform::MaterialAsset> material;
    if (_baseColorIndex >= 0 && static_cast<size_t>(_baseColorIndex) < materials.size())
        material = materials[static_cast<size_t>(_baseColorIndex)];
    // Overrides the indexed colour chosen above; ConvertToBaseCube brings that colour back when
    // damage leaves one hit point.
    if (_hp == 2) material = preset->DoubleHpBlockMaterial;
    SetBaseColorMaterials(material);
}

void BaseBlock::SetBaseColorMaterials(const std::shared_ptr<Platform::MaterialAsset>& material) {
    for (auto& renderer : _baseColorMeshRenderers)
        if (renderer) renderer->SetSharedMaterial(material);
    for (auto& renderer : _baseColorParticleSystemsRenderers)
        if (renderer) renderer->SetSharedMaterial(material);
    // A burst made at the break takes the colour then.
    if (_fracturedObject && _colourBurst) _fracturedObject->SetBurstMaterial(material);
}

PLATFORM_COMPONENT(BaseBlock);

}  // namespace Vantrel::Levels::Objects
