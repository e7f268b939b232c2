// Settings shared by a whole UI subtree: an alpha that multiplies down the hierarchy, and switches for
// interaction and for catching the pointer. It owns the flags; graphics, buttons and UiSystem read the
// combined effect through the static queries below.
#pragma once
#include "platform/scene/Component.h"

namespace Platform {

class SceneObject;

// Only enabled groups count. The walk goes from the object up to the roots and stops after a group
// that ignores its parents' groups.
class CanvasGroup final : public Component {
public:
    float Alpha() const { return _alpha; }
    // Clamped to [0, 1].
    void SetAlpha(float alpha);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { _ignoreParentGroups = ignore; }

    // Product of the alphas of the groups on the object and above it.
    static float EffectiveAlpha(const SceneObject& object);
    // False when any such group is not interactable.
    static bool AllowsInteraction(const SceneObject& object);
    // False when any such group does not block raycasts: the pointer passes through the subtree.
    static bool AllowsRaycasts(const SceneObject& object);

    void Reflect(Reflector& r) override;

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

}  // namespace Platform
