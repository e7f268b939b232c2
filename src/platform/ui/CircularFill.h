// A ring whose filled part shows a fraction (energy meters, timers): the ring's thickness, its track
// colour, where the fill starts and which way it runs. It owns the fraction exactly as given; only the
// drawn part is clamped, so a caller may hand it 1.5 and read 1.5 back while a full ring is drawn.
#pragma once
#include <glm/glm.hpp>

#include "platform/ui/UiGraphic.h"

namespace Platform {

// The ring is centred in the element's rectangle, with an outer radius of half its shorter side.
// Colour (the base's) paints the filled part; TrackColour the rest of the ring.
class CircularFill final : public UiGraphic {
public:
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount) { _fillAmount = amount; }
    // The fraction actually drawn: FillAmount clamped to [0, 1] (0 for NaN).
    float DisplayedFill() const;

    // Ring width in canvas units; 0 or anything past the radius gives a filled disc.
    float Thickness() const { return _thickness; }
    void SetThickness(float thickness) { _thickness = thickness; }
    bool Clockwise() const { return _clockwise; }
    void SetClockwise(bool clockwise) { _clockwise = clockwise; }
    // Degrees clockwise from the top.
    float StartAngle() const { return _startAngle; }
    void SetStartAngle(float degrees) { _startAngle = degrees; }
    glm::vec4 TrackColour() const { return _trackColour; }
    void SetTrackColour(const glm::vec4& colour) { _trackColour = colour; }

    // Outer and inner radius in canvas units.
    float OuterRadius() const;
    float InnerRadius() const;

    void Reflect(Reflector& r) override;

private:
    float _fillAmount = 0.0f;
    float _thickness = 20.0f;
    bool _clockwise = true;
    float _startAngle = 0.0f;
    glm::vec4 _trackColour{0.0f};
};

}  // namespace Platform
