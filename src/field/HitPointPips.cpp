/*
 * Turns a hit point count into visible pips. Show gets the grid cells from Layout, gives cell i to
 * pip i and hides the surplus pips. It keeps the count in _shown, from which the next animated
 * call works out which pips were lost.
 */
#include "field/HitPointPips.h"

#include <algorithm>

#include "platform/animation/ReducedMotion.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"

namespace Vantrel::Levels::Objects {

PLATFORM_COMPONENT(HitPointPips);

void HitPointPips::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Refs("Pips", _pips);
    r.Field("Spacing", _spacing);
}

// The order matters because Show pairs entry i with pip i. From 4 up the centre comes last, so
// going from 5 to 4 removes just the centre pip while the others keep their cells. Counts above 9
// use the nine layout.
std::vector<std::array<int, 2>> HitPointPips::Layout(int hp) {
    constexpr std::array<int, 2> C{0, 0}, TL{-1, 1}, TR{1, 1}, BL{-1, -1}, BR{1, -1}, ML{-1, 0}, MR{1, 0},
        TM{0, 1}, BM{0, -1};
    switch (std::clamp(hp, 0, MAX_PIPS)) {
        case 1:
            return {C};
        case 2:
            return {BL, TR};
        case 3:
            return {BL, C, TR};
        case 4:
            return {BL, TR, TL, BR};
        case 5:
            return {BL, TR, TL, BR, C};
        case 6:
            return {BL, TR, TL, BR, ML, MR};
        case 7:
            return {BL, TR, TL, BR, ML, MR, C};
        case 8:
            return {BL, TR, TL, BR, ML, MR, TM, BM};
        case 9:
            return {BL, TR, TL, BR, ML, MR, TM, BM, C};
        default:
            return {};
    }
}

void HitPointPips::Show(int hp, bool animated) {
    const auto layout = Layout(hp);
    // The first call finds _shown at -1 and so never animates; neither does a change from zero.
    const bool motion = animated && !Platform::ReducedMotion::On() && _shown > 0;
    const auto before = Layout(_shown);
    for (size_t i = 0; i < _pips.size(); ++i) {
        Platform::Transform* pip = _pips[i].Get();
        if (!pip) continue;
        // A shrink still running from an earlier hit would otherwise go on to hide a pip that this
        // call shows.
        Platform::Tween::KillTweensOf(pip, false);
        if (i >= layout.size()) {
            if (motion && i < before.size() && pip->GetObject().ActiveSelf()) {
                // A lost pip shrinks away where it stood.
                Platform::Ref<Platform::Transform> ref(pip);
                Platform::Tween::Scale(*pip, glm::vec3(0.0f), POP_SECONDS * 0.7f).OnComplete([ref] {
                    if (auto* t = ref.Get()) t->GetObject().SetActive(false);
                });
            } else {
                pip->GetObject().SetActive(false);
            }
            continue;
        }
        // Rows grow towards negative z: with spacing 0.26 the cell (1, 1) lands at x 0.26, z
        // -0.26. The pip keeps its own height.
        const glm::vec3 at(layout[i][0] * _spacing, pip->LocalPosition().y, -layout[i][1] * _spacing);
        pip->SetLocalPosition(at);
        pip->GetObject().SetActive(true);
        if (motion) {
            // The pips that stay give a short pop, so the hit is seen.
            pip->SetLocalScale(glm::vec3(1.45f, 1.0f, 1.45f));
            Platform::Tween::Scale(*pip, glm::vec3(1.0f), POP_SECONDS).SetEase(Platform::Ease::OutBack);
        } else {
            pip->SetLocalScale(glm::vec3(1.0f));
        }
    }
    // Stored unclamped: after Show(12) nine pips are visible at most, but Shown() returns 12.
    _shown = hp;
}

}  // namespace Vantrel::Levels::Objects
