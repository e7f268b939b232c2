#include "presentation/ui/WinCelebration.h"

#include <cmath>
#include <glm/vec3.hpp>

#include "platform/animation/ReducedMotion.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace Pellomar::UI {

PLATFORM_COMPONENT(WinCelebration);

void WinCelebration::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Field("Radius", Radius);
    r.Field("Duration", Duration);
}

glm::vec2 WinCelebration::RestOf(int i, int n) const {
    constexpr float TURN = 6.2831853f;
    const float angle = TURN * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    // A fixed pattern of distances, so the ring looks scattered without a random draw.
    const float reach = Radius * (0.7f + 0.3f * static_cast<float>((i * 7) % 5) / 4.0f);
    return {std::cos(angle) * reach, std::sin(angle) * reach};
}

void WinCelebration::Place(float progress) {
    _progress = progress;
    Platform::Transform& self = GetObject().GetTransform();
    const int n = self.ChildCount();
    // Out fast, then settling: a cubic ease-out of the way, and the pieces grow to full size early on.
    const float way = 1.0f - std::pow(1.0f - progress, 3.0f);
    const float size = progress <= 0.0f ? 0.0f : std::min(1.0f, 0.4f + progress * 1.5f);
    for (int i = 0; i < n; ++i) {
        Platform::Transform* piece = self.Child(i);
        if (auto* rect = piece->GetObject().GetComponent<Platform::RectTransform>())
            rect->SetAnchoredPosition(RestOf(i, n) * way);
        piece->SetLocalScale(glm::vec3(size, size, 1.0f));
    }
}

void WinCelebration::Play(glm::vec2 screenPoint) {
    // The ring's centre in the parent's own units (layout would undo a world position set once).
    auto* rect = GetObject().GetComponent<Platform::RectTransform>();
    Platform::RectTransform* parent = rect ? rect->ParentRect() : nullptr;
    glm::vec2 local(0.0f);
    if (rect && parent && parent->ScreenPointToLocalPoint(screenPoint, local)) {
        rect->SetAnchorMin(glm::vec2(0.5f));
        rect->SetAnchorMax(glm::vec2(0.5f));
        rect->SetAnchoredPosition(local + parent->Size() * (parent->Pivot() - glm::vec2(0.5f)));
    }
    Platform::Tween::KillTweensOf(this);
    if (Platform::ReducedMotion::On()) {
        Place(1.0f);
        return;
    }
    Place(0.01f);
    Platform::Tween::Float(
        this, [this] { return _progress; }, [this](float v) { Place(v); }, 1.0f, Duration)
        .SetEase(Platform::Ease::Linear);
}

bool WinCelebration::IsShowing() const { return _progress > 0.0f; }

void WinCelebration::OnCreate() { OnDisable(); }

void WinCelebration::OnDisable() {
    // Hidden with its panel: the next level starts without it (a piece of no size draws nothing).
    Platform::Tween::KillTweensOf(this);
    Place(0.0f);
}

}  // namespace Pellomar::UI
