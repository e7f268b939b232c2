// The player's wish for less motion on screen: one switch the whole program reads (animators that are
// marked calm, camera shake, pop-ups, flashes). It owns only the switch; who sets it from a setting or
// from the system's own preference is the application's business.
#pragma once

namespace Platform {

class ReducedMotion {
public:
    static bool On() { return _on; }
    static void Set(bool on) { _on = on; }

private:
    static inline bool _on = false;
};

}  // namespace Platform
