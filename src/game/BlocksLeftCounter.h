// How far the player is from the goal, in the HUD: the breakable blocks still to clear before at most
// one is left, counted down as they burst. Placed on the game object; it owns only the counter's words
// (the label and its place are the HUD's, named "BlocksLeft" under the gameplay panel).
#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Pellomar::UI {
class GameUI;
}
namespace Platform {
class TextLabel;
}

namespace Vantrel {

class Game;

class BlocksLeftCounter : public Platform::Component {
public:
    // The words for `toGo` blocks still to clear (0: the goal is reached).
    static std::string Text(int toGo);
    // What the counter shows now ("" before it has found its label).
    const std::string& Shown() const { return _shown; }

    void OnAfterFrame() override;
    void Reflect(Platform::Reflector& r) override;

private:
    Platform::Ref<Game> _game;
    Platform::Ref<Pellomar::UI::GameUI> _ui;
    Platform::Ref<Platform::TextLabel> _label;
    std::string _shown;
    int _shownToGo = -1, _shownGeneration = -1;
};

}  // namespace Vantrel
