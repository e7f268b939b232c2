/*
 * Keeps the lock choice in one flag and passes it to SDL only while the video subsystem is
 * running.
 */
#include "platform/debug/Cursor.h"

#include <SDL.h>

namespace Platform {

namespace {
bool g_locked = false;
}

bool Cursor::Locked() { return g_locked; }

void Cursor::SetLocked(bool locked) {
    g_locked = locked;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(locked ? SDL_DISABLE : SDL_ENABLE);
}

}  // namespace Platform
