// A filled shape in a UI element's rectangle: plain, rounded or circular, flat-coloured or textured,
// optionally drawn only partly as a radial wipe. It owns the shape data and a CPU copy of its texture
// for pixel reads; uploading and drawing belong to the renderer.
#pragma once
#include <memory>
#include <string>

#include "platform/scene/EnumNames.h"
#include "platform/ui/UiGraphic.h"

namespace Platform {

struct Image;

enum class UiImageShape { Rect = 0, RoundedRect = 1, Circle = 2 };
enum class UiFillMethod { None = 0, Radial360 = 1 };

template <>
struct EnumNames<UiImageShape> {
    static std::span<const char* const> Get() {
        static constexpr const char* NAMES[] = {"Rect", "RoundedRect", "Circle"};
        return NAMES;
    }
};
template <>
struct EnumNames<UiFillMethod> {
    static std::span<const char* const> Get() {
        static constexpr const char* NAMES[] = {"None", "Radial360"};
        return NAMES;
    }
};

class UiImage final : public UiGraphic {
public:
    // Texture asset name; empty draws the flat colour.
    const std::string& Sprite() const { return _sprite; }
    void SetSprite(std::string name) { _sprite = std::move(name); }

    UiImageShape Shape() const { return _shape; }
    void SetShape(UiImageShape shape) { _shape = shape; }
    // Canvas units; only RoundedRect uses it, and never more than half the shorter side.
    float CornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float radius) { _cornerRadius = radius; }

    UiFillMethod FillMethod() const { return _fillMethod; }
    void SetFillMethod(UiFillMethod method) { _fillMethod = method; }
    // Fraction drawn by a radial fill, kept in [0, 1].
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
    // Where the wipe starts, in degrees clockwise from the top.
    float FillStartAngle() const { return _fillStartAngle; }
    void SetFillStartAngle(float degrees) { _fillStartAngle = degrees; }

    // The texture's pixels as loaded (run time only, not data). Readable when present and not empty.
    const std::shared_ptr<const Image>& Texture() const { return _texture; }
    void SetTexture(std::shared_ptr<const Image> texture) { _texture = std::move(texture); }
    bool IsTextureReadable() const;

    void Reflect(Reflector& r) override;

private:
    std::string _sprite;
    UiImageShape _shape = UiImageShape::Rect;
    float _cornerRadius = 0.0f;
    UiFillMethod _fillMethod = UiFillMethod::None;
    float _fillAmount = 1.0f;
    bool _fillClockwise = true;
    float _fillStartAngle = 0.0f;
    std::shared_ptr<const Image> _texture;
};

}  // namespace Platform
