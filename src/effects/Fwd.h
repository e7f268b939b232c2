// Forward declarations of the fracture, ragdoll and decoration classes, for headers that only point to them.
// Owns nothing; each type is defined by its own header in src/effects/.
#pragma once

namespace Vantrel::Fx {
class BreakFracturedObjectFx;
}  // namespace Vantrel::Fx

namespace Vantrel::Levels::Objects {
class BaseFracturedObject;
}  // namespace Vantrel::Levels::Objects

namespace Vantrel::Objects {
class RagdollPart;
}  // namespace Vantrel::Objects
