/*
 * Asks the platform input by key name whether a developer key went down, keeping no state between
 * calls.
 */
#include "input/HotKeys.h"

#include "platform/input/Input.h"

namespace Vantrel::Levels::Objects {

bool HotKeys::RestartHotKeyPressed() { return Platform::Input::KeyDown("R"); }
bool HotKeys::ShowLevelWinPressed() { return Platform::Input::KeyDown("W"); }
bool HotKeys::LoadNextLevelPressed() { return Platform::Input::KeyDown("L"); }

}  // namespace Vantrel::Levels::Objects
