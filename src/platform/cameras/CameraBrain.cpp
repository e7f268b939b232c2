/*
 * Each tick picks the live virtual camera, starts a blend or a cut if the pick has changed, then
 * asks the live camera for its pose. The result is kept in _output and copied to the transform
 * and, if there is one, the RenderCamera. _output also serves as the start of a blend that
 * interrupts another.
 */
#include "platform/cameras/CameraBrain.h"

#include "platform/render/scene/RenderCamera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace Platform {

PLATFORM_COMPONENT(CameraBrain);

VirtualCamera* CameraBrain::PickCamera() const {
    Scene* scene = GetObject().GetScene();
    if (!scene) return nullptr;
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : VirtualCamera::AllEnabled()) {
        if (v->GetObject().GetScene() != scene || !v->IsActiveAndEnabled()) continue;
        if (!best || v->Priority > best->Priority ||
            (v->Priority == best->Priority && v->ActivationStamp() > best->ActivationStamp()))
            best = v;
    }
    return best;
}

// Maps linear progress to blend weight. With EaseInOut, 0.25 gives 0.0625 * 2.5 = 0.15625, so the
// blend starts and ends slowly.
float CameraBrain::Eased(float t) const {
    t = glm::clamp(t, 0.0f, 1.0f);
    switch (Ease) {
        case BlendEase::Cut:
            return 1.0f;
        case BlendEase::Linear:
            return t;
        case BlendEase::EaseInOut:
            return t * t * (3.0f - 2.0f * t);
    }
    return t;
}

void CameraBrain::Tick(float dt) {
    VirtualCamera* pick = PickCamera();
    if (pick != _live.Get()) {
        VirtualCamera* previous = _live.Get();
        // Requiring a positive duration also protects the division by _blendDuration below.
        const bool canBlend = previous && DefaultBlend > 0.0f && Ease != BlendEase::Cut;
        if (canBlend) {
            // Interrupting a blend starts the next one from what is on screen now.
            _fromIsSnapshot = _blending;
            _fromSnapshot = _output;
            _from = Ref<VirtualCamera>(previous);
            _blending = true;
            _blendTime = 0.0f;
            _blendDuration = DefaultBlend;
        } else {
            _blending = false;
        }
        _live = Ref<VirtualCamera>(pick);
    }
    VirtualCamera* live = _live.Get();
    // With no live camera the transform and lens keep the values last written.
    if (!live) return;

    CameraPose target = live->UpdateState(dt);
    if (_blending) {
        _blendTime = std::min(_blendTime + dt, _blendDuration);
        CameraPose from = _fromSnapshot;
        // The outgoing camera keeps updating during the blend, so its motion does not freeze. If
        // it is gone, the output saved at the switch stands in; the test against live avoids
        // updating one camera twice in a tick.
        if (!_fromIsSnapshot) {
            if (VirtualCamera* f = _from.Get(); f && f != live) from = f->UpdateState(dt);
        }
        _output = CameraPose::Blend(from, target, Eased(_blendTime / _blendDuration));
        if (_blendTime >= _blendDuration) _blending = false;
    } else {
        _output = target;
    }

    Transform& t = GetTransform();
    t.SetPosition(_output.Position);
    t.SetRotation(_output.Rotation);
    if (auto* cam = GetObject().GetComponent<RenderCamera>()) {
        cam->FieldOfView = _output.FieldOfView;
        cam->Near = _output.Near;
        cam->Far = _output.Far;
    }
}

// Forgetting the live camera makes the next pick a cut, since there is no previous camera to blend
// from.
void CameraBrain::OnEnable() {
    _live.Reset();
    _blending = false;
}

void CameraBrain::OnAfterFrame() { Tick(UseUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime()); }

void CameraBrain::Reflect(Reflector& r) {
    r.Field("DefaultBlend", DefaultBlend);
    r.Field("Ease", Ease);
    r.Field("UseUnscaledTime", UseUnscaledTime);
}

}  // namespace Platform
