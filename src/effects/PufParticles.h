// A toolkit effect that replays whatever particle effects its object starts on activation, at a point.
#pragma once
#include <glm/vec3.hpp>

#include "core/BaseBehaviour.h"

namespace Pellomar::FX {

class PufParticles : public Pellomar::BaseBehaviour {
public:
    void PlayAt(const glm::vec3& position);
};

}  // namespace Pellomar::FX
