/*
 * Turns a screen size into pixels per canvas unit, by the rule the mode selects.
 * ComputeScaleFactor validates the fields its mode uses before dividing by or returning them,
 * because Reflect and most setters store values unchecked. Bad settings and an empty screen both
 * give 1, but only bad settings are logged.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

PLATFORM_COMPONENT(CanvasScaler);

float CanvasScaler::MatchWidthOrHeight() const { return std::clamp(_match, 0.0f, 1.0f); }

void CanvasScaler::SetMatchWidthOrHeight(float match) { _match = std::clamp(match, 0.0f, 1.0f); }

float CanvasScaler::ComputeScaleFactor(glm::vec2 screenSize) const {
    auto bad = [this](const char* what) {
        // Nothing here clears the flag, so a component logs once however often it is asked; it is
        // mutable because the query is const.
        if (!_reportedBadData) {
            const std::string owner = ObjectPtr() ? GetObject().Name() : std::string("?");
            Log::Error("CanvasScaler on '" + owner + "': " + what + "; using a scale factor of 1");
        }
        _reportedBadData = true;
        return 1.0f;
    };
    if (_mode == CanvasScaleMode::ConstantPixelSize) {
        // Negating the comparison also rejects NaN, which `<= 0` would let through.
        if (!(_scaleFactor > 0.0f)) return bad("the scale factor must be positive");
        return _scaleFactor;
    }
    if (!(_referenceResolution.x > 0.0f && _referenceResolution.y > 0.0f))
        return bad("the reference resolution must be positive");
    if (!(screenSize.x > 0.0f && screenSize.y > 0.0f)) return 1.0f;
    // A 1920x1080 screen against a 1080x1920 reference gives min(1.78, 0.5625) = 0.5625.
    if (_mode == CanvasScaleMode::FitReference)
        return std::min(screenSize.x / _referenceResolution.x, screenSize.y / _referenceResolution.y);
    const float logWidth = std::log2(screenSize.x / _referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / _referenceResolution.y);
    // Width ratio 4 and height ratio 1 have logs 2 and 0; a match of 0.25 gives 2^1.5, about 2.83.
    return std::exp2(logWidth + (logHeight - logWidth) * MatchWidthOrHeight());
}

void CanvasScaler::Reflect(Reflector& r) {
    r.Field("Mode", _mode);
    r.Field("ReferenceResolution", _referenceResolution);
    r.Field("MatchWidthOrHeight", _match);
    r.Field("ScaleFactor", _scaleFactor);
}

}  // namespace Platform
