// The phases one tracked touch goes through; Tapped and Ended last a single frame.
// Values only; the tracker that produces them is TouchInput.
#pragma once
#include <cstdint>

namespace Pellomar::Inputs {

enum class TouchState : std::int32_t {
    None = 0,
    Started = 1,
    Stationary = 2,
    Moved = 3,
    Tapped = 4,
    Ended = 5
};

}  // namespace Pellomar::Inputs
