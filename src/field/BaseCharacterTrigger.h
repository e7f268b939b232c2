// An invisible trigger volume that switches itself off when the character's hit collider touches it.
// Derived triggers override Activate; the game itself places none.
#pragma once
#include "core/BaseGameBehaviour.h"

namespace Vantrel::Levels::Objects {

class BaseCharacterTrigger : public Vantrel::Objects::BaseGameObject {
public:
    void Init() override;
    void OnTriggerEnter(Platform::Collider& other) override;
    virtual void Activate();
};

}  // namespace Vantrel::Levels::Objects
