// A turntable: turns its object about its local up axis at a steady rate, whether or not any owner
// initialised it. It owns no other state.
#pragma once
#include "core/BaseGameBehaviour.h"

namespace Vantrel::Levels::Objects {

class Rotator : public Vantrel::Objects::BaseGameBehaviour {
public:
    void OnStart() override;
    void Reflect(Platform::Reflector& r) override;

    float Speed() const { return _speed; }

protected:
    void OnUpdate() override;

private:
    float _speed = 0.0f;  // degrees per second
};

}  // namespace Vantrel::Levels::Objects
