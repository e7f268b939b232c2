// The scores service: holds the level's Combo, which is how other parts reach it.
#pragma once
#include "core/BaseGameBehaviour.h"
#include "field/FieldTypes.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Scores {

class GameScores : public Vantrel::Objects::BaseGameBehaviour {
public:
    void Init() override;
    void Reflect(Platform::Reflector& r) override;

    Scores::Combo* Combo() const { return _combo.Get(); }

private:
    Platform::Ref<Scores::Combo> _combo;
};

}  // namespace Vantrel::Scores
