/*
 * Follow runs from the frame hooks but does its work only when the localisation generation has
 * moved, and calls Swap only if the reading direction differs from the current state. Swap is its
 * own inverse, so the same pass mirrors and restores without storing a layout. It moves direct
 * children only, while captions are flipped throughout each child's subtree.
 */
#include "platform/ui/RightToLeftMirror.h"

#include "platform/locale/Localisation.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLabel.h"

namespace Platform {

PLATFORM_COMPONENT(RightToLeftMirror);

void RightToLeftMirror::Reflect(Reflector& r) { Component::Reflect(r); }

void RightToLeftMirror::Follow() {
    const Localisation& localisation = Localisation::Current();
    if (_generation == localisation.Generation()) return;
    _generation = localisation.Generation();
    if (localisation.Language().RightToLeft != _mirrored) Swap();
}

void RightToLeftMirror::Swap() {
    _mirrored = !_mirrored;
    Transform& self = GetObject().GetTransform();
    for (int i = 0; i < self.ChildCount(); ++i) {
        SceneObject& child = self.Child(i)->GetObject();
        if (auto* rect = child.GetComponent<RectTransform>()) {
            // Read everything before writing, because each new anchor needs the opposite old one:
            // 0.1 to 0.3 becomes 0.7 to 0.9.
            const glm::vec2 lo = rect->AnchorMin(), hi = rect->AnchorMax(), pivot = rect->Pivot();
            const glm::vec2 at = rect->AnchoredPosition();
            rect->SetAnchorMin({1.0f - hi.x, lo.y});
            rect->SetAnchorMax({1.0f - lo.x, hi.y});
            rect->SetPivot({1.0f - pivot.x, pivot.y});
            rect->SetAnchoredPosition({-at.x, at.y});
        }
        for (TextLabel* label : child.GetComponentsInChildren<TextLabel>(true)) {
            const int a = static_cast<int>(label->Alignment());
            // The remainder is the column: 3 and 5 trade places, while the centre column stays.
            if (a % 3 != 1) label->SetAlignment(static_cast<TextAnchor>(a - a % 3 + (2 - a % 3)));
        }
    }
}

}  // namespace Platform
