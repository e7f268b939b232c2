// Forward declarations of the services and data the field-play classes talk to, so their headers stay
// light. Owns nothing; each type is defined by its own header.
#pragma once
#include "core/Fwd.h"
#include "effects/Fwd.h"
#include "field/Fwd.h"
#include "input/Fwd.h"
#include "levels/Fwd.h"
#include "presentation/Fwd.h"

namespace Platform {
class Animator;
class Collider;
class MeshRenderer;
class ParticleSystem;
class ParticleSystemRenderer;
class FeedbackPlayer;
class TextLabel;
class Transform;
}  // namespace Platform
