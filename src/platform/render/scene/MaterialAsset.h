// A shareable, named material: the renderer's plain Material value plus what data names by text (the
// texture) and the sky colours used when it serves as the scene's sky. Loaded from materials/*.json.
// It does not own GPU objects; the render world uploads it on demand.
#pragma once
#include <memory>
#include <string>

#include "platform/assets/DataAsset.h"
#include "platform/render/FrameSettings.h"
#include "platform/render/Material.h"

namespace Platform {

class MaterialAsset : public DataAsset {
public:
    MaterialAsset() = default;
    explicit MaterialAsset(std::string name, const Material& value = {})
        : _name(std::move(name)), _value(value) {}

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    const Material& Value() const { return _value; }
    Material& Value() { return _value; }

    glm::vec4 Colour() const { return _value.BaseColour; }
    void SetColour(const glm::vec4& c) { _value.BaseColour = c; }
    glm::vec2 TextureOffset() const { return _value.UvOffset; }
    void SetTextureOffset(const glm::vec2& offset) { _value.UvOffset = offset; }
    glm::vec2 TextureScale() const { return _value.UvScale; }
    void SetTextureScale(const glm::vec2& scale) { _value.UvScale = scale; }
    glm::vec3 Emission() const { return _value.Emission; }
    void SetEmission(const glm::vec3& e) { _value.Emission = e; }
    // The texture by name; the render world turns it into a handle.
    const std::string& TextureName() const { return _textureName; }
    void SetTextureName(std::string name) { _textureName = std::move(name); }

    // The gradient this material paints when it is the scene's sky.
    Sky AsSky() const;
    void SetSky(const Sky& sky);

    // A fresh copy with its own identity, named "<name> (Instance)", not registered anywhere.
    std::shared_ptr<MaterialAsset> Clone() const;

    void Reflect(Reflector& r) override;
    void OnLoaded() override;

private:
    std::string _name;
    Material _value;
    std::string _textureName;
    Sky _sky;
};

}  // namespace Platform
