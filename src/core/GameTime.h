// The slow-motion service: a switch and its notifications, with the time-scale target it would ease
// towards. Nothing in the game turns it on, and it never touches the platform's time scale.
#pragma once
#include "core/BaseGameBehaviour.h"
#include "platform/events/Event.h"

namespace Vantrel::Objects {

class GameTime : public BaseGameBehaviour {
public:
    static inline Platform::Event<> SlowmoEnabled;
    static inline Platform::Event<> SlowmoDisabled;
    static inline Platform::Event<bool> SlowmoStateChanged;

    bool IsSlowmo() const { return _isSlowmo; }

    void Init() override;
    void Reflect(Platform::Reflector& r) override;

private:
    bool _isSlowmo = false;
    float _timescaleTarget = 1.0f;
    float _timescaleLerpK = 1.0f;
};

}  // namespace Vantrel::Objects
