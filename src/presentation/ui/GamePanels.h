// The plain panels of the game screen, whose looks and animations are template data: gameplay HUD,
// win, lose, the screen fade, the damage blink, and the pause and settings cards.
#pragma once
#include "presentation/ui/MenuPanel.h"

namespace Pellomar::UI::Panels {

class GameplayPanel : public MenuPanel {};
class WinPanel : public MenuPanel {};
class LosePanel : public MenuPanel {};
class PausePanel : public MenuPanel {};
class SettingsPanel : public MenuPanel {};
// The one card that asks the player whether play statistics may be sent (when the game is set to ask).
class ConsentPanel : public MenuPanel {};
// The calm card shown when the field can no longer be won; its button restarts the level.
class NoWayPanel : public MenuPanel {};
// A one-line card that teaches a mechanic on the first level where it appears.
class TeachPanel : public MenuPanel {};

class FadePanel : public MenuPanel {
public:
    // Fades in, runs onFadeIn, then fades out and runs onFadeOut; needs a "Show" event with a duration.
    void PlayFadeInOut(Callback onFadeIn, Callback onFadeOut);
};

}  // namespace Pellomar::UI::Panels

class DamagePanel : public Pellomar::UI::MenuPanel {
public:
    void PlayBlink();
};
