/*
 * Maps one SDL event to a WindowEvent, or to nothing when the backend has no use for it. It keeps
 * no state: the caller supplies the scale and drawable size, and fills in TimeMs afterwards.
 */
#include "platform/window/SdlEvents.h"

namespace Platform {

std::optional<WindowEvent> TranslateSdlEvent(const SDL_Event& e, glm::vec2 pixelScale,
                                             glm::ivec2 drawableSize) {
    WindowEvent out;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Dropping the mouse copy of a touch keeps one tap from arriving twice, as a pointer
            // press and as a finger press.
            if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            out.Type =
                e.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::PointerDown : WindowEventType::PointerUp;
            // At a scale of 2, a click at (100, 50) becomes (200, 100). The origin is still SDL's
            // top-left with y down; nothing is flipped here.
            out.Position = glm::vec2(e.button.x, e.button.y) * pixelScale;
            out.Button = e.button.button;
            return out;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            out.Type = WindowEventType::PointerMove;
            out.Position = glm::vec2(e.motion.x, e.motion.y) * pixelScale;
            return out;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            out.Type = e.type == SDL_FINGERDOWN ? WindowEventType::FingerDown
                       : e.type == SDL_FINGERUP ? WindowEventType::FingerUp
                                                : WindowEventType::FingerMove;
            // SDL reports touches normalised to the window, 0 to 1, so pixelScale does not apply;
            // consumers must treat finger positions differently from pointer positions.
            out.Position = {e.tfinger.x, e.tfinger.y};
            out.FingerId = static_cast<std::int64_t>(e.tfinger.fingerId);
            return out;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            out.Type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
            const char* name = SDL_GetKeyName(e.key.keysym.sym);
            // Copied at once, because SDL only keeps the returned name valid until the next
            // SDL_GetKeyName call.
            out.Key = name ? name : "";
            out.Repeat = e.key.repeat != 0;
            // Keys are identified by name alone, so one without a name is dropped.
            if (out.Key.empty()) return std::nullopt;
            return out;
        }
        case SDL_QUIT:
            out.Type = WindowEventType::Quit;
            return out;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.Type = WindowEventType::FocusLost;
                    return out;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.Type = WindowEventType::FocusGained;
                    return out;
                case SDL_WINDOWEVENT_MINIMIZED:
                    out.Type = WindowEventType::Minimised;
                    return out;
                case SDL_WINDOWEVENT_RESTORED:
                    out.Type = WindowEventType::Restored;
                    return out;
                // SDL sends this for any size change, including those made through its API,
                // whereas SDL_WINDOWEVENT_RESIZED covers only outside ones.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.Type = WindowEventType::Resized;
                    // The event's own data holds window coordinates, which differ from pixels on
                    // high-DPI screens, so the caller's drawable size is used.
                    out.Size = drawableSize;
                    return out;
                default:
                    return std::nullopt;
            }
        default:
            return std::nullopt;
    }
}

}  // namespace Platform
