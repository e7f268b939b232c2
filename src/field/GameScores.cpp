/*
 * Takes its Combo from the scene through reflection and initialises it along with itself; if none
 * is set, it logs once and Combo() gives callers null.
 */
#include "field/GameScores.h"

#include "field/Combo.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Vantrel::Scores {

void GameScores::Reflect(Platform::Reflector& r) {
    BaseGameBehaviour::Reflect(r);
    r.Ref("Combo", _combo);
}

void GameScores::Init() {
    BaseGameBehaviour::Init();
    if (_combo)
        _combo->Init();
    else
        Platform::Log::ErrorOnce("GameScores: no Combo set in the scene; swipes build no combo");
}

PLATFORM_COMPONENT(GameScores);

}  // namespace Vantrel::Scores
