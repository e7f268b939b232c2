// Keeps a UI panel inside the screen's safe area: whenever the reported safe area changes it moves
// the panel's anchors in on the edges chosen for it. It owns only the last applied rectangle; the
// safe area itself is the platform Screen's (which a developer build may feed from SafeAreaData).
#pragma once
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiRect.h"
#include "presentation/ui/BaseUIBehaviour.h"
#include "toolkit/SafeAreaData.h"

namespace Pellomar::SafeArea {

// Works without an owner's Init: panels carrying it sit in UI templates that nobody initialises.
class SafeArea : public BaseUIBehaviour {
public:
    // The device a developer build simulates; the running game never reads it.
    static inline DeviceType Sim = DeviceType::None;

    void OnCreate() override;
    void OnDisable() override;
    void Reflect(Platform::Reflector& r) override;

    const Platform::UiRect& LastSafeArea() const { return _lastSafeArea; }

protected:
    void OnUpdate() override;

private:
    Platform::UiRect GetSafeArea() const;
    void ApplySafeArea(Platform::UiRect rect);

    Platform::Ref<Platform::RectTransform> _panel;
    Platform::UiRect _lastSafeArea;
    bool _x = true;
    bool _y = true;
    bool _left = false;
    bool _right = false;
    bool _bottom = false;
    bool _top = false;
};

}  // namespace Pellomar::SafeArea
