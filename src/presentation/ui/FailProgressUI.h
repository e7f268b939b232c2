// A progress bar that fades in and out on real time and shows its fill only above a threshold. It
// owns the bar's values; when it is shown is its caller's business.
#pragma once
#include "core/BaseBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"

namespace Pellomar::UI {

class FailProgressUI : public BaseBehaviour {
public:
    void Init() override;
    void SetProgress(float value);
    void Show();
    void Hide();

    Platform::Slider* ProgressSlider() const { return _progressSlider.Get(); }
    Platform::CanvasGroup* Group() const { return _canvasGroup.Get(); }

    void Reflect(Platform::Reflector& r) override;

private:
    void FadeTo(float alpha, float duration);

    float _showDuration = 0.3f;
    float _hideDuration = 0.3f;
    float _showFillAreaThreshold = 0.0f;
    Platform::Ref<Platform::Slider> _progressSlider;
    Platform::Ref<Platform::SceneObject> _sliderFill;
    Platform::Ref<Platform::CanvasGroup> _canvasGroup;
};

}  // namespace Pellomar::UI
