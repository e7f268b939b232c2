/*
 * Turns each drawing call into UiItem records appended to one list, so the order of calls is the
 * order of the items. No GPU work happens here. Numbers that only one shape needs are packed into
 * Params, and a circle is stored as a full ring without a hole.
 */
#include "platform/render/UiBatch.h"

#include <algorithm>

namespace Platform {

void UiBatch::RoundedRect(glm::vec4 rect, float radius, glm::vec4 colour, float softness) {
    // A corner radius beyond half the shorter side is cut down: a 100 by 40 rect asked for radius
    // 30 gets 20. The inner max below keeps the clamp's bounds in order when a side is negative.
    const float maxRadius = 0.5f * std::min(rect.z, rect.w);
    _items.push_back({UiShape::RoundedRect,
                      rect,
                      {0, 0, 1, 1},
                      colour,
                      {std::clamp(radius, 0.0f, std::max(0.0f, maxRadius)), std::max(1.0f, softness), 0, 0},
                      {}});
}

void UiBatch::Circle(glm::vec2 centre, float radius, glm::vec4 colour) {
    Ring(centre, radius, 0.0f, 1.0f, colour);
}

void UiBatch::Ring(glm::vec2 centre, float radius, float innerRadius, float fill, glm::vec4 colour,
                   float startTurns) {
    if (radius <= 0.0f || fill <= 0.0f) return;
    const glm::vec4 rect(centre - glm::vec2(radius), glm::vec2(2.0f * radius));
    _items.push_back({UiShape::Ring,
                      rect,
                      {0, 0, 1, 1},
                      colour,
                      {std::clamp(innerRadius, 0.0f, radius), std::min(fill, 1.0f), startTurns, 1.0f},
                      {}});
}

void UiBatch::Image(glm::vec4 rect, TextureHandle texture, glm::vec4 colour, glm::vec4 uv) {
    _items.push_back({UiShape::Image, rect, uv, colour, {}, texture});
}

void UiBatch::Text(const Font& font, std::string_view utf8, glm::vec2 anchor, glm::vec4 colour,
                   TextAlign align, float scale) {
    if (!font.Atlas) return;
    for (const GlyphQuad& q : font.Layout(utf8, anchor, align, scale))
        _items.push_back({UiShape::Glyph, {q.Position, q.Size}, q.Uv, colour, {}, font.Atlas});
}

}  // namespace Platform
