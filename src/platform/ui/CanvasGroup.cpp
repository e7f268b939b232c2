/*
 * Combines the settings of the groups on an object and its ancestors into one alpha and two yes/no
 * answers. The three queries share one upward walk and differ only in their visitor; with no
 * enabled group they yield 1 and true.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

PLATFORM_COMPONENT(CanvasGroup);

namespace {
// Visits the enabled groups that apply to the object, nearest first; the visitor returns false to stop.
template <class F>
void ForEachGroup(const SceneObject& object, F&& visit) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (const CanvasGroup* group : o->GetComponents<CanvasGroup>()) {
            if (!group->Enabled()) continue;
            if (!visit(*group)) return;
            // Only noted here, so the other groups on this same object are still visited before
            // the walk ends.
            stop = stop || group->IgnoreParentGroups();
        }
        if (stop) return;
    }
}
}  // namespace

void CanvasGroup::SetAlpha(float alpha) { _alpha = std::clamp(alpha, 0.0f, 1.0f); }

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
    float alpha = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        // Clamped again because Reflect exposes the field without going through SetAlpha. Nested
        // groups of 0.5 and 0.5 give 0.25.
        alpha *= std::clamp(g.Alpha(), 0.0f, 1.0f);
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    bool allowed = true;
    // The assigned value is also the visitor's answer, so the first refusing group ends the walk
    // and no later one can overwrite the false.
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.Interactable(); });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.BlocksRaycasts(); });
    return allowed;
}

void CanvasGroup::Reflect(Reflector& r) {
    r.Field("Alpha", _alpha);
    r.Field("Interactable", _interactable);
    r.Field("BlocksRaycasts", _blocksRaycasts);
    r.Field("IgnoreParentGroups", _ignoreParentGroups);
}

}  // namespace Platform
