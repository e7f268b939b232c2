// The mouse cursor of the window the game runs in: shown and free, or hidden and held in the window
// (relative mouse movement), as a free-look camera wants. It owns only that switch; without a window
// it just remembers the choice.
#pragma once

namespace Platform {

class Cursor {
public:
    static bool Locked();
    static void SetLocked(bool locked);
};

}  // namespace Platform
