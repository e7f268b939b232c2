// What every drawable UI element shares: a colour, whether the pointer can hit it, and the queries the
// renderer and the pointer test ask (alpha after canvas groups, the canvas it belongs to, the hit test).
// It owns no geometry; the RectTransform on the same object does.
#pragma once
#include <glm/glm.hpp>

#include "platform/scene/Component.h"

namespace Platform {

class Canvas;
class RectTransform;

class UiGraphic : public Component {
public:
    glm::vec4 Colour() const { return _colour; }
    void SetColour(const glm::vec4& colour) { _colour = colour; }
    float Alpha() const { return _colour.a; }
    void SetAlpha(float alpha) { _colour.a = alpha; }

    // Whether the pointer test and click dispatch consider this element at all.
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }

    // Own alpha times the canvas groups' alphas above it, clamped to [0, 1].
    float EffectiveAlpha() const;
    // The colour to draw with: own rgb, effective alpha.
    glm::vec4 DisplayColour() const;

    RectTransform* GetRectTransform() const;
    // The nearest canvas at or above the element; null when it is not under one.
    Canvas* GetCanvas() const;
    // Active, enabled, under a canvas and with a RectTransform: something the renderer draws (even
    // when fully transparent) and the pointer test may hit.
    bool IsDisplayed() const;

    // Whether a screen point falls on the element's shape (its rectangle by default).
    virtual bool HitTest(glm::vec2 screenPoint) const;

    void Reflect(Reflector& r) override;

protected:
    explicit UiGraphic(bool raycastTarget = true) : _raycastTarget(raycastTarget) {}

private:
    glm::vec4 _colour{1.0f};
    bool _raycastTarget = true;
};

}  // namespace Platform
