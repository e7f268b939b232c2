// UI elements made in code for the pieces that build their own widgets (stars, hints, the map): an
// element placed by anchors, an image, a label, a round button. Thin helpers over the UI module.
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"

namespace Pellomar::UI::Widgets {

inline Platform::SceneObject& Element(Platform::SceneObject& parent, const std::string& name,
                                      glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    Platform::SceneObject& e = Platform::UiSystem::CreateElement(parent, name);
    auto& rect = *e.GetComponent<Platform::RectTransform>();
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return e;
}

inline Platform::UiImage& Image(Platform::SceneObject& e, glm::vec4 colour,
                                Platform::UiImageShape shape = Platform::UiImageShape::Rect,
                                float corner = 0.0f) {
    auto& image = e.AddComponent<Platform::UiImage>();
    image.SetColour(colour);
    image.SetShape(shape);
    image.SetCornerRadius(corner);
    return image;
}

// A label filling its element.
inline Platform::TextLabel& Label(Platform::SceneObject& parent, const std::string& name,
                                  const std::string& text, float fontSize, glm::vec4 colour) {
    Platform::SceneObject& e = Platform::UiSystem::CreateElement(parent, name);
    auto& rect = *e.GetComponent<Platform::RectTransform>();
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    auto& label = e.AddComponent<Platform::TextLabel>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetAlignment(Platform::TextAnchor::MiddleCentre);
    label.SetColour(colour);
    return label;
}

// Keeps a filling label `side` units in from its element's left and right, so a longer language's
// words shrink before they meet a pill's or a circle's edge.
inline Platform::TextLabel& Inset(Platform::TextLabel& label, float side) {
    label.GetObject().GetComponent<Platform::RectTransform>()->SetSizeDelta({-2.0f * side, 0.0f});
    return label;
}

inline glm::vec4 Hex(unsigned rgba) {
    return {static_cast<float>((rgba >> 24) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> 16) & 0xFF) / 255.0f, static_cast<float>((rgba >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgba & 0xFF) / 255.0f};
}

}  // namespace Pellomar::UI::Widgets
