// The touch tracker's threshold: how far (centimetres) a touch must travel in total to end as a
// drag rather than a tap. A plain value record.
#pragma once

namespace Pellomar::Inputs {

struct TouchInputConfig {
    float MinMovedDelta = 0.1f;
};

}  // namespace Pellomar::Inputs
