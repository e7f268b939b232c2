// The moment between the last burst and the win card: a ring of confetti bursts out from a point on the
// screen (where the character stands) and settles; under reduced motion the same ring appears still. It
// owns the pieces' motion only; the pieces (its object's children) and their looks are template data,
// and it goes away when the HUD it sits in is hidden.
#pragma once
#include <glm/vec2.hpp>

#include "platform/scene/Component.h"

namespace Pellomar::UI {

class WinCelebration : public Platform::Component {
public:
    // Canvas units the pieces travel out to, and the seconds they take (within the game's win delay).
    float Radius = 380.0f;
    float Duration = 0.6f;

    // Starts the burst at a screen point (pixels from the bottom-left, the canvas convention).
    void Play(glm::vec2 screenPoint);
    // Whether any piece is on screen.
    bool IsShowing() const;

    void OnCreate() override;
    void OnDisable() override;
    void Reflect(Platform::Reflector& r) override;

private:
    // Where piece i of n rests: spread round the ring, at slightly different distances.
    glm::vec2 RestOf(int i, int n) const;
    // Every piece at `progress` (0: gone, 1: at rest) of its way out.
    void Place(float progress);

    float _progress = 0.0f;
};

}  // namespace Pellomar::UI
