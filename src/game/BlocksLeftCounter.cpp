#include "game/BlocksLeftCounter.h"

#include <algorithm>

#include "field/Field.h"
#include "game/Game.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel {

PLATFORM_COMPONENT(BlocksLeftCounter);

namespace {
// The counter's words, in one place for translation.
constexpr const char* ONE_TO_GO = "1 BLOCK TO GO";
constexpr const char* MANY_TO_GO = " BLOCKS TO GO";
constexpr const char* GOAL_REACHED = "CLEARED!";
}  // namespace

void BlocksLeftCounter::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
    r.Inject(_ui);
}

std::string BlocksLeftCounter::Text(int toGo) {
    if (toGo <= 0) return GOAL_REACHED;
    if (toGo == 1) return ONE_TO_GO;
    return std::to_string(toGo) + MANY_TO_GO;
}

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
    const int toGo = std::max(0, static_cast<int>(field->AliveBlocks().size()) - 1);
    std::string text = Text(toGo);
    if (text == _shown) return;
    _shown = std::move(text);
    _label->SetText(_shown);
}

}  // namespace Vantrel
