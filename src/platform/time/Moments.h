// Moments the game marks as they happen, each kept as the frame, the wall-clock time and the game's
// unscaled clock at that instant: the last press a button took, the output falling silent, the window
// going away, a level becoming playable. Measurements and tests read them to time the game by its own
// clocks instead of by when they happen to look. The wall clock is monotonic milliseconds (the page's
// performance clock in the browser). Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Platform {

struct Moment {
    std::uint64_t Frame = 0;  // Time::FrameCount() when it was marked
    double WallMs = 0.0;      // Moments::NowMs() clock: when it happened (an input's delivery)
    double TakenMs = 0.0;     // the same clock when the game marked it (the frame that took it)
    float GameTime = 0.0f;    // Time::UnscaledTimeSinceStart() when it was marked
};

class Moments {
public:
    // Monotonic milliseconds; only differences mean something.
    static double NowMs();
    // Records `name` as happening now; wallMs, when given, says the moment came earlier (an input
    // event's delivery time) while frame and game time stay those of the frame that took it, and
    // takenMs, when given, when that frame began handling it.
    static void Mark(std::string_view name, double wallMs = -1.0, double takenMs = -1.0);
    // The last time `name` was marked, or nothing.
    static const Moment* Find(std::string_view name);
    static const std::map<std::string, Moment, std::less<>>& All() { return Store(); }
    // Forgets every moment (tests).
    static void Clear() { Store().clear(); }

private:
    static std::map<std::string, Moment, std::less<>>& Store();
};

}  // namespace Platform
