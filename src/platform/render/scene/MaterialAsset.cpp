/*
 * Implements copying, field reflection and the name fallback of a material that holds both surface
 * values and sky colours.
 */
#include "platform/render/scene/MaterialAsset.h"

#include <filesystem>

#include "platform/scene/Reflect.h"

namespace Platform {

Sky MaterialAsset::AsSky() const { return _sky; }
void MaterialAsset::SetSky(const Sky& sky) { _sky = sky; }

std::shared_ptr<MaterialAsset> MaterialAsset::Clone() const {
    // The copy constructor takes over every value, including the asset path, so the path is
    // cleared to keep the copy from passing for the loaded file. Cloning a clone adds the suffix a
    // second time.
    auto copy = std::make_shared<MaterialAsset>(*this);
    copy->SetAssetPath("");
    copy->_name = _name + " (Instance)";
    return copy;
}

void MaterialAsset::Reflect(Reflector& r) {
    r.Field("Name", _name);
    r.Field("Colour", _value.BaseColour);
    r.Field("Texture", _textureName);
    r.Field("TextureOffset", _value.UvOffset);
    r.Field("TextureScale", _value.UvScale);
    r.Field("Emission", _value.Emission);
    r.Field("Unlit", _value.Unlit);
    r.Field("Transparent", _value.Transparent);
    r.Field("CastsShadow", _value.CastsShadow);
    r.Field("RimStrength", _value.RimStrength);
    r.Field("SkyTop", _sky.Top);
    r.Field("SkyBottom", _sky.Bottom);
    r.Field("SkyHorizon", _sky.Horizon);
    r.Field("SkyUseHorizon", _sky.UseHorizon);
    r.Field("SkyHorizonHeight", _sky.HorizonHeight);
}

// Needs the asset path to be set already: materials/red.json without a name becomes "red".
void MaterialAsset::OnLoaded() {
    // Colour names are read from material names by the game, so a file without one still gets a name.
    if (_name.empty()) _name = std::filesystem::path(AssetPath()).stem().string();
}

}  // namespace Platform
