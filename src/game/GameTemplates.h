// The scene component that holds the two templates the factories clone: the shared level template and
// the character template. It owns nothing; both templates are objects of the game scene.
#pragma once
#include "core/BaseGameBehaviour.h"
#include "field/Fwd.h"
#include "levels/Fwd.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Objects {

class GameTemplates : public BaseGameObject {
public:
    Levels::Level* LevelBase() const { return _levelBase.Get(); }
    Characters::Character* Character() const { return _character.Get(); }

    void Reflect(Platform::Reflector& r) override;

private:
    Platform::Ref<Levels::Level> _levelBase;
    Platform::Ref<Characters::Character> _character;
};

}  // namespace Vantrel::Objects
