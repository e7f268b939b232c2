// Developer keys, each true only in the frame its key goes down. Reading them is all this owns;
// nothing in the game acts on them.
#pragma once

namespace Vantrel::Levels::Objects {

class HotKeys {
public:
    HotKeys() = delete;
    static bool RestartHotKeyPressed();  // R
    static bool ShowLevelWinPressed();   // W
    static bool LoadNextLevelPressed();  // L
};

}  // namespace Vantrel::Levels::Objects
