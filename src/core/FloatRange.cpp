/*
 * Supplies the inverted starting range and the random draw.
 */
#include "core/FloatRange.h"

#include <limits>

#include "platform/random/Random.h"

namespace Pellomar {

FloatRange FloatRange::ExtremeValues() {
    // Negated max, since numeric_limits<float>::min() is the smallest positive normal value.
    return FloatRange{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
}

float FloatRange::Random() const { return Platform::Random::Range(Min, Max); }

}  // namespace Pellomar
