// Marks one environment variant (a scenery subtree) below the environments root. No state of its own.
#pragma once
#include "core/BaseGameBehaviour.h"

namespace Vantrel::Environment {

class EnvironmentScene : public Vantrel::Objects::BaseGameBehaviour {};

}  // namespace Vantrel::Environment
