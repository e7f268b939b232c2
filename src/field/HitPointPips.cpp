/*
 * Draws a count of pips in two ways and switches between them. At rest, one combined mesh, built
 * once per count and set of measures and found again by name, sits on this object's renderer. An
 * animated change hides that renderer, places separate pip objects where the old count stood and
 * tweens them to the new layout; the last tween calls Settle, which hides the objects and brings
 * the combined mesh back. _shown holds the count and _animating tells which of the two is on
 * screen.
 */
#include "field/HitPointPips.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/animation/ReducedMotion.h"
#include "platform/render/scene/MeshLibrary.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"

namespace Vantrel::Levels::Objects {

PLATFORM_COMPONENT(HitPointPips);

namespace {
// Writes eight digits, highest first, by shifting from 28 down to 0, then a slash as separator.
// The fixed width keeps names unambiguous: 12 becomes "0000000c/".
void AppendHex(std::string& out, std::uint32_t value) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    for (int d = 0; d < 8; ++d) out += DIGITS[(value >> (28 - 4 * d)) & 0xF];
    out += '/';
}
}  // namespace

void HitPointPips::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Field("Spacing", _spacing);
    r.Field("Radius", _radius);
    r.Field("Height", _height);
    r.Field("Segments", _segments);
    r.Field("Lift", _lift);
}

// The order matters as much as the cells, because Show matches old and new pips by index. From 5
// to 4 the first four keep their cells and the last one, C, is lost. Counts outside the range are
// clamped, so 12 gives nine cells and -1 gives none.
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

Platform::MeshRenderer* HitPointPips::Renderer() const {
    return GetObject().GetComponent<Platform::MeshRenderer>();
}

// The measures are part of the name, so a block with a different spacing or radius gets a mesh of
// its own instead of one built for other values.
std::string HitPointPips::MeshFor(int count) const {
    // Named by the count and the exact bits of the pip's measures: no text is formatted per block.
    std::string name = "pips/";
    // One character is enough because callers pass a clamped count of at most 9; a larger one
    // would run past the digits.
    name += static_cast<char>('0' + count);
    name += '/';
    for (float v : {_spacing, _radius, _height, _lift}) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        AppendHex(name, bits);
    }
    AppendHex(name, static_cast<std::uint32_t>(_segments));
    if (Platform::MeshLibrary::Find(name)) return name;
    Platform::MeshShape pip;
    pip.Kind = Platform::MeshKind::Cylinder;
    pip.Radius = _radius;
    pip.Height = _height;
    pip.Segments = _segments;
    const auto one = Platform::MeshLibrary::Get(pip);
    Platform::MeshData all;
    if (one)
        for (const auto& cell : Layout(count)) {
            Platform::MeshData placed = *one;
            // The row is negated, so the upper row lies towards negative z. With the default
            // measures TR, cell (1, 1), lands at (0.26, 0.012, -0.26).
            const glm::vec3 at(cell[0] * _spacing, _lift, -cell[1] * _spacing);
            for (Platform::Vertex& v : placed.Vertices) v.Position += at;
            all.Append(placed);
        }
    Platform::MeshLibrary::Register(name, std::make_shared<const Platform::MeshData>(std::move(all)));
    return name;
}

void HitPointPips::ShowAtRest(int hp) {
    const int count = std::clamp(hp, 0, MAX_PIPS);
    Platform::MeshRenderer* renderer = Renderer();
    if (!renderer) return;
    if (count == 0) {
        renderer->SetEnabled(false);
        return;
    }
    const std::string name = MeshFor(count);
    // The mesh is set only when it differs from the current one, so showing the same count again
    // leaves the renderer's shape alone.
    if (renderer->Shape().Kind != Platform::MeshKind::Named || renderer->Shape().Name != name)
        renderer->SetNamedMesh(name);
    renderer->SetEnabled(true);
}

// Only adds what is lacking, so after the first animation the same objects are used again. They
// start inactive, and Show decides which of them appear.
void HitPointPips::MakePips(size_t count) {
    Platform::MeshRenderer* renderer = Renderer();
    Platform::SceneObject& self = GetObject();
    while (_pips.size() < count) {
        std::string name = "Pip" + std::to_string(_pips.size());
        Platform::SceneObject& pip = self.GetScene()
                                         ? self.GetScene()->CreateObject(std::move(name), &self)
                                         : self.AddChild(Platform::SceneObject::Create(std::move(name)));
        Platform::MeshShape shape;
        shape.Kind = Platform::MeshKind::Cylinder;
        shape.Radius = _radius;
        shape.Height = _height;
        shape.Segments = _segments;
        auto& mesh = pip.AddComponent<Platform::MeshRenderer>(shape);
        if (renderer) {
            mesh.SetSharedMaterials(renderer->SharedMaterials());
            mesh.SetCastShadows(renderer->CastShadows());
        }
        pip.SetActive(false);
        _pips.emplace_back(&pip.GetTransform());
    }
}

// Draws whatever _shown holds, so callers must store the new count first. Tweens are stopped
// before the objects are hidden, so none goes on changing a pip that is no longer in use.
void HitPointPips::Settle() {
    for (auto& ref : _pips) {
        Platform::Transform* pip = ref.Get();
        if (!pip) continue;
        Platform::Tween::KillTweensOf(pip, false);
        pip->GetObject().SetActive(false);
    }
    _animating = false;
    ShowAtRest(_shown);
}

void HitPointPips::Show(int hp, bool animated) {
    // _shown starts at -1, so the first call goes straight to the resting mesh, as does any change
    // from zero; there are no pips to animate from.
    const bool motion = animated && !Platform::ReducedMotion::On() && _shown > 0;
    if (!motion) {
        _shown = hp;
        Settle();
        return;
    }
    const auto layout = Layout(hp);
    const auto before = Layout(_shown);
    // All nine are made at once, so a pip's index stays valid for any later count.
    MakePips(static_cast<size_t>(MAX_PIPS));
    if (!_animating) {
        // The pips as they stood at rest become objects for the animation.
        for (size_t i = 0; i < _pips.size(); ++i) {
            Platform::Transform* pip = _pips[i].Get();
            if (!pip) continue;
            const bool shown = i < before.size();
            if (shown) {
                pip->SetLocalPosition(glm::vec3(before[i][0] * _spacing, _lift, -before[i][1] * _spacing));
                pip->SetLocalScale(glm::vec3(1.0f));
            }
            pip->GetObject().SetActive(shown);
        }
        // Hidden while the objects stand in for it, or the old count would be drawn along with
        // them. A second hit during the animation skips this block and carries on from the pips as
        // they are.
        if (Platform::MeshRenderer* renderer = Renderer()) renderer->SetEnabled(false);
        _animating = true;
    }
    Platform::Ref<HitPointPips> self(this);
    for (size_t i = 0; i < _pips.size(); ++i) {
        Platform::Transform* pip = _pips[i].Get();
        if (!pip) continue;
        Platform::Tween::KillTweensOf(pip, false);
        if (i >= layout.size()) {
            if (i < before.size() && pip->GetObject().ActiveSelf()) {
                // A lost pip shrinks away where it stood.
                Platform::Ref<Platform::Transform> ref(pip);
                // With no pips left there is no pop to call Settle, so the last shrinking pip does
                // it. Otherwise the shrink, at 0.7 of the pop time (0.196 against 0.28), is due to
                // end before the pop that settles everything.
                const bool last = layout.empty() && i + 1 == before.size();
                Platform::Tween::Scale(*pip, glm::vec3(0.0f), POP_SECONDS * 0.7f)
                    .OnComplete([ref, self, last] {
                        if (auto* t = ref.Get()) t->GetObject().SetActive(false);
                        if (auto* pips = self.Get(); pips && last) pips->Settle();
                    });
            } else {
                pip->GetObject().SetActive(false);
            }
            continue;
        }
        // An index can change cell between counts: the fifth pip is at ML for six and at C for
        // five, so it is placed anew before it pops.
        const glm::vec3 at(layout[i][0] * _spacing, pip->LocalPosition().y, -layout[i][1] * _spacing);
        pip->SetLocalPosition(at);
        pip->GetObject().SetActive(true);
        // The pips that stay give a short pop, so the hit is seen; the last one to settle hands the
        // pips back to the one mesh.
        pip->SetLocalScale(glm::vec3(1.45f, 1.0f, 1.45f));
        auto pop =
            Platform::Tween::Scale(*pip, glm::vec3(1.0f), POP_SECONDS).SetEase(Platform::Ease::OutBack);
        // The pops start together and last equally long, so one callback speaks for all. It goes
        // through a Ref because the component may be gone by then.
        if (i + 1 == layout.size())
            pop.OnComplete([self] {
                if (auto* pips = self.Get()) pips->Settle();
            });
    }
    _shown = hp;
}

}  // namespace Vantrel::Levels::Objects
