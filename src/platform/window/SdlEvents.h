// Translation of one SDL event into the backend's plain WindowEvent. Separate from Window so it can be
// checked without opening a window. Mouse events that SDL synthesises from touches are dropped, since
// the touches themselves arrive as finger events.
#pragma once
#include <SDL.h>
#include <optional>

#include "platform/window/WindowEvent.h"

namespace Platform {

// pixelScale converts window coordinates to drawable pixels (above 1 on high-DPI screens).
// drawableSize is reported with Resized events.
std::optional<WindowEvent> TranslateSdlEvent(const SDL_Event& event, glm::vec2 pixelScale,
                                             glm::ivec2 drawableSize);

}  // namespace Platform
