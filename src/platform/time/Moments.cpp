/*
 * Keeps one process-wide table from a name to the latest moment marked under it, and reads Time
 * for the frame and game clock stamped on each.
 */
#include "platform/time/Moments.h"

#include "platform/time/Time.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <chrono>
#endif

namespace Platform {

double Moments::NowMs() {
#ifdef __EMSCRIPTEN__
    return emscripten_get_now();
#else
    using Clock = std::chrono::steady_clock;
    // The clock counts from the first call, so that call returns a value close to 0.
    static const Clock::time_point origin = Clock::now();
    return std::chrono::duration<double, std::milli>(Clock::now() - origin).count();
#endif
}

void Moments::Mark(std::string_view name, double wallMs, double takenMs) {
    Moment m;
    m.Frame = Time::FrameCount();
    // With NowMs() at 135, Mark(name, 120) stores TakenMs 135 and WallMs 120; without wallMs both
    // are 135.
    m.TakenMs = takenMs >= 0.0 ? takenMs : NowMs();
    m.WallMs = wallMs >= 0.0 ? wallMs : m.TakenMs;
    m.GameTime = Time::UnscaledTimeSinceStart();
    auto it = Store().find(name);
    if (it == Store().end())
        Store().emplace(std::string(name), m);
    else
        it->second = m;
}

const Moment* Moments::Find(std::string_view name) {
    auto it = Store().find(name);
    return it == Store().end() ? nullptr : &it->second;
}

std::map<std::string, Moment, std::less<>>& Moments::Store() {
    static std::map<std::string, Moment, std::less<>> store;
    return store;
}

}  // namespace Platform
