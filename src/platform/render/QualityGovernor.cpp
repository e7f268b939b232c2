/*
 * Moves a quality level up or down by comparing the median of recent frame times with two
 * thresholds. AddFrame fills the window and takes at most one step per call, once the window is
 * full and the wait after the last change is over. SetMode can pin a level, which makes AddFrame
 * and StartAt do nothing until "auto" releases it.
 */
#include "platform/render/QualityGovernor.h"

#include <algorithm>

namespace Platform {

int QualityGovernor::Find(std::string_view name) {
    for (std::size_t i = 0; i < LEVELS.size(); ++i)
        if (name == LEVELS[i].Name) return static_cast<int>(i);
    return -1;
}

bool QualityGovernor::SetMode(std::string_view mode) {
    if (mode == "auto") {
        _pinned = false;
        return true;
    }
    const int level = Find(mode);
    if (level < 0) return false;
    _pinned = true;
    _level = level;
    return true;
}

void QualityGovernor::StartAt(int level) {
    if (_pinned || level < 0 || level >= static_cast<int>(LEVELS.size())) return;
    _level = level;
    _frames.clear();
    _wait = WINDOW;
    _roomy = 0;
    _lastWasUp = false;
}

float QualityGovernor::Median() const {
    // Works on a copy because AddFrame relies on _frames staying in order of age. The list must
    // not be empty; with 30 entries, index 15 is taken.
    std::vector<float> sorted = _frames;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                     sorted.end());
    return sorted[sorted.size() / 2];
}

bool QualityGovernor::AddFrame(float seconds) {
    if (_pinned) return false;
    _frames.push_back(seconds);
    if (_frames.size() > static_cast<std::size_t>(WINDOW)) _frames.erase(_frames.begin());
    if (_wait > 0) --_wait;
    if (_wait > 0 || _frames.size() < static_cast<std::size_t>(WINDOW)) return false;

    const float median = Median();
    const int lowest = static_cast<int>(LEVELS.size()) - 1;
    if (median > BUDGET_SECONDS * DOWN && _level < lowest) {
        // A step up that did not hold makes the next attempt wait twice as long.
        if (_lastWasUp) _upWait = std::min(_upWait * 2, WINDOW * 64);
        ++_level;
        _lastWasUp = false;
    } else if (median < BUDGET_SECONDS * UP && _level > 0) {
        // Room must last _upWait frames in a row: with 30, counting begins at the 30th frame and
        // the step comes at the 59th.
        if (++_roomy < _upWait) return false;
        --_level;
        _lastWasUp = true;
    } else {
        _roomy = 0;
        return false;
    }
    _roomy = 0;
    _frames.clear();
    _wait = WINDOW;
    return true;
}

}  // namespace Platform
