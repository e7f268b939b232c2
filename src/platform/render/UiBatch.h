// The 2D layer drawn after the 3D scene: rounded rectangles, circles, fill rings, textured quads and
// text in pixel coordinates (top-left origin, y down). Records items in order; the renderer draws them.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Handles.h"

namespace Platform {

enum class UiShape : std::uint8_t { RoundedRect = 0, Ring = 1, Image = 2, Glyph = 3 };

struct UiItem {
    UiShape Shape = UiShape::RoundedRect;
    glm::vec4 Rect{0.0f};      // x, y, width, height in pixels
    glm::vec4 Uv{0, 0, 1, 1};  // u0, v0, u1, v1
    glm::vec4 Colour{1.0f};    // straight alpha
    // RoundedRect: corner radius, edge softness (px). Ring: inner radius, fill 0..1, start angle (turns,
    // 0 = top, clockwise), edge softness.
    glm::vec4 Params{0.0f};
    TextureHandle Texture;
};

class UiBatch {
public:
    // softness > 1 blurs the edge over that many pixels (drop shadows, glows).
    void RoundedRect(glm::vec4 rect, float radius, glm::vec4 colour, float softness = 1.0f);
    void Circle(glm::vec2 centre, float radius, glm::vec4 colour);
    // A ring between innerRadius and radius, filled clockwise from `startTurns` over `fill` (0..1) of the
    // turn.
    void Ring(glm::vec2 centre, float radius, float innerRadius, float fill, glm::vec4 colour,
              float startTurns = 0.0f);
    void Image(glm::vec4 rect, TextureHandle texture, glm::vec4 colour = glm::vec4(1.0f),
               glm::vec4 uv = {0, 0, 1, 1});
    // Draws nothing (and logs nothing) for a font that has no uploaded atlas.
    void Text(const Font& font, std::string_view utf8, glm::vec2 anchor, glm::vec4 colour,
              TextAlign align = {}, float scale = 1.0f);

    const std::vector<UiItem>& Items() const { return _items; }
    void Clear() { _items.clear(); }

private:
    std::vector<UiItem> _items;
};

}  // namespace Platform
