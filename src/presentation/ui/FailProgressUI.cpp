/*
 * Feeds one value to a slider and a fill object, and fades the CanvasGroup on its own object. Init
 * has to run before Show or Hide, since it looks up the group that both need; without one they do
 * nothing. Init leaves the bar at zero and fully transparent.
 */
#include "presentation/ui/FailProgressUI.h"

#include <cmath>
#include <limits>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/tween/Tween.h"

namespace Pellomar::UI {

PLATFORM_COMPONENT(FailProgressUI);

void FailProgressUI::Reflect(Platform::Reflector& r) {
    BaseBehaviour::Reflect(r);
    r.Field("ShowDuration", _showDuration);
    r.Field("HideDuration", _hideDuration);
    r.Field("ShowFillAreaThreshold", _showFillAreaThreshold);
    r.Ref("ProgressSlider", _progressSlider);
    r.Ref("SliderFill", _sliderFill);
}

void FailProgressUI::Init() {
    BaseBehaviour::Init();
    _canvasGroup = Platform::Ref<Platform::CanvasGroup>(GetObject().GetComponent<Platform::CanvasGroup>());
    SetProgress(0.0f);
    if (_canvasGroup) _canvasGroup->SetAlpha(0.0f);
}

void FailProgressUI::SetProgress(float value) {
    if (_progressSlider) {
        _progressSlider->SetValue(value);
        // Within float tolerance of full counts as full, so the bar never stops a hair short.
        const float tolerance =
            std::max(1e-6f * std::max(std::fabs(value), 1.0f), std::numeric_limits<float>::epsilon() * 8.0f);
        // For 0.9999995 the tolerance is 0.000001 and the gap half that, so the slider is set
        // again, to 1.
        if (std::fabs(value - 1.0f) < tolerance) _progressSlider->SetValue(1.0f);
    }
    // The comparison is strict: with the default threshold of 0, a value of 0 hides the fill.
    if (_sliderFill) _sliderFill->SetActive(_showFillAreaThreshold < value);
}

void FailProgressUI::FadeTo(float alpha, float duration) {
    Platform::CanvasGroup* group = _canvasGroup.Get();
    if (!group) return;
    // An earlier fade is stopped first, or a Show and a Hide in quick succession would both write
    // the alpha.
    Platform::Tween::KillTweensOf(static_cast<Platform::Object*>(group), false);
    // The fade starts from the current alpha and keeps running while the time scale is zero.
    Platform::Tween::Fade(
        *group, [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, alpha, duration)
        .SetUpdateUnscaled(true);
}

void FailProgressUI::Show() { FadeTo(1.0f, _showDuration); }
void FailProgressUI::Hide() { FadeTo(0.0f, _hideDuration); }

}  // namespace Pellomar::UI
