// Drives the rendering camera on its own object from the virtual cameras: the live one is the enabled
// camera of highest priority (ties: the most recently enabled), and a change of live camera blends
// over DefaultBlend seconds with an ease. Runs in the after-frame hook; writes the transform and lens.
#pragma once
#include <span>

#include "platform/cameras/CameraPose.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/scene/Component.h"
#include "platform/scene/EnumNames.h"

namespace Platform {

enum class BlendEase { Cut, Linear, EaseInOut };

template <>
struct EnumNames<BlendEase> {
    static std::span<const char* const> Get() {
        static const char* const names[] = {"Cut", "Linear", "EaseInOut"};
        return names;
    }
};

class CameraBrain : public Component {
public:
    float DefaultBlend = 2.0f;
    BlendEase Ease = BlendEase::EaseInOut;
    bool UseUnscaledTime = false;

    VirtualCamera* ActiveCamera() const { return _live.Get(); }
    bool IsBlending() const { return _blending; }
    // Linear progress of the running blend in [0, 1] (1 when none runs).
    float BlendProgress() const { return _blending ? _blendTime / _blendDuration : 1.0f; }
    const CameraPose& Output() const { return _output; }

    // The virtual camera the brain would pick now among the enabled ones in its scene.
    VirtualCamera* PickCamera() const;
    // One step of the brain (the after-frame hook calls it with the frame's delta).
    void Tick(float dt);

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnAfterFrame() override;

private:
    float Eased(float t) const;

    Ref<VirtualCamera> _live;
    Ref<VirtualCamera> _from;
    CameraPose _fromSnapshot;
    bool _fromIsSnapshot = false;
    bool _blending = false;
    float _blendTime = 0.0f;
    float _blendDuration = 0.0f;
    CameraPose _output;
};

}  // namespace Platform
