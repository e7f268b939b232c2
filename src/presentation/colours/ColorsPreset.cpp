/*
 * Binds the preset's fields to the keys they are loaded under; material lists go through Assets,
 * single materials through Asset and plain indices through Field.
 */
#include "presentation/colours/ColorsPreset.h"

#include "platform/scene/Reflect.h"

namespace Vantrel::Objects {

void ColorsPreset::Reflect(Platform::Reflector& r) {
    r.Assets("BaseCubeMaterials", BaseCubeMaterials);
    r.Asset("DoubleHpBlockMaterial", DoubleHpBlockMaterial);
    r.Assets("CharacterMaterials", CharacterMaterials);
    r.Field("CharacterColorsIndex", CharacterColorsIndex);
    r.Field("EnvironmentIndex", EnvironmentIndex);
    r.Asset("SkyboxMaterial", SkyboxMaterial);
}

}  // namespace Vantrel::Objects
