// How big a canvas unit is on the screen: a constant factor, a factor that makes a reference
// resolution fit the screen, blending between fitting its width and its height, or the largest factor
// at which the whole reference rectangle is still on screen (so a layout made for a portrait phone
// keeps its proportions in a landscape window). It owns only that choice; the Canvas on the same
// object applies it.
#pragma once
#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/EnumNames.h"

namespace Platform {

enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, FitReference = 2 };

template <>
struct EnumNames<CanvasScaleMode> {
    static std::span<const char* const> Get() {
        static constexpr const char* NAMES[] = {"ConstantPixelSize", "ScaleWithScreenSize", "FitReference"};
        return NAMES;
    }
};

class CanvasScaler final : public Component {
public:
    CanvasScaleMode Mode() const { return _mode; }
    void SetMode(CanvasScaleMode mode) { _mode = mode; }
    glm::vec2 ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(glm::vec2 resolution) { _referenceResolution = resolution; }
    // 0 fits the reference width to the screen, 1 the height; between, the two are blended on a
    // logarithmic scale (so 0.5 on a screen twice as wide and equally tall gives sqrt(2)). Clamped to [0, 1].
    float MatchWidthOrHeight() const;
    void SetMatchWidthOrHeight(float match);
    // Used by ConstantPixelSize.
    float ConstantScaleFactor() const { return _scaleFactor; }
    void SetConstantScaleFactor(float factor) { _scaleFactor = factor; }

    // Screen pixels per canvas unit for a screen of that size. A non-positive reference resolution or
    // constant factor is bad data: one error line, and a factor of 1.
    float ComputeScaleFactor(glm::vec2 screenSize) const;

    void Reflect(Reflector& r) override;

private:
    CanvasScaleMode _mode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 _referenceResolution{1080.0f, 1920.0f};
    float _match = 0.0f;
    float _scaleFactor = 1.0f;
    mutable bool _reportedBadData = false;
};

}  // namespace Platform
