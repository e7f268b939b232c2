// An axis-aligned rectangle of floats (position of its lower-left corner and size), in whatever space
// its producer names: screen pixels, canvas units or a rect transform's local space. Y grows upwards.
#pragma once
#include <glm/glm.hpp>

namespace Platform {

struct UiRect {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;

    constexpr UiRect() = default;
    constexpr UiRect(float x, float y, float width, float height)
        : X(x), Y(y), Width(width), Height(height) {}

    glm::vec2 Position() const { return {X, Y}; }
    glm::vec2 Size() const { return {Width, Height}; }
    glm::vec2 Min() const { return {X, Y}; }
    glm::vec2 Max() const { return {X + Width, Y + Height}; }
    glm::vec2 Centre() const { return {X + Width * 0.5f, Y + Height * 0.5f}; }

    // Lower and left edges are inside, upper and right edges outside, so two rectangles that share an
    // edge never both claim a point on it. A rectangle with a negative size contains nothing.
    bool Contains(glm::vec2 p) const { return p.x >= X && p.x < X + Width && p.y >= Y && p.y < Y + Height; }

    friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace Platform
