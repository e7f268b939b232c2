/*
 * Works out after each frame how many blocks remain before the goal and writes the words to a
 * label in the HUD. The label is looked up until found, and the text is rebuilt only when the
 * count or language generation changes.
 */
#include "game/BlocksLeftCounter.h"

#include <algorithm>

#include "field/Field.h"
#include "game/Game.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/locale/Localisation.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel {

PLATFORM_COMPONENT(BlocksLeftCounter);

void BlocksLeftCounter::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
    r.Inject(_ui);
}

std::string BlocksLeftCounter::Text(int toGo) {
    if (toGo <= 0) return Platform::Tr("blocks.cleared");
    return Platform::Tr("blocks.to_go", {{"count", toGo}});
}

// One less than the alive count, never below zero: five alive blocks read as four to go, and one
// or none as cleared. This agrees with FieldMover, which declares the win below two.
void BlocksLeftCounter::OnAfterFrame() {
    if (!_label && _ui)
        if (Platform::Transform* counter = _ui->GetTransform().Find("GameplayPanel/BlocksLeft"))
            _label = Platform::Ref<Platform::TextLabel>(
                counter->GetObject().GetComponentInChildren<Platform::TextLabel>(true));
    Levels::Level* level = _game ? _game->CurrentLevel() : nullptr;
    Levels::Stage* stage = level ? level->Stage() : nullptr;
    const Levels::Objects::Field* field = stage ? stage->Field() : nullptr;
    if (!_label || !field) return;
    // The level is won with one breakable block left (the one under the character).
    const int toGo = std::max(0, field->AliveBlockCount() - 1);
    // Written again only when the count or the language changes, not every frame.
    const int generation = Platform::Localisation::Current().Generation();
    // Both stored values start at -1, which the count cannot be, so the first pass always writes.
    if (toGo == _shownToGo && generation == _shownGeneration) return;
    _shownToGo = toGo;
    _shownGeneration = generation;
    _shown = Text(toGo);
    _label->SetText(_shown);
}

}  // namespace Vantrel
