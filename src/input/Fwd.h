// Forward declarations of the swipe input and tutorial classes, for headers that only point to
// them. Owns nothing; each type is defined by its own header in src/input/.
#pragma once

namespace Vantrel::Objects {
class FingerSwipeWithoutFingerUpWaiting;
class GameInput;
class SwipeGate;
}  // namespace Vantrel::Objects

namespace Vantrel::Tutorials {
class Tutorial;
}  // namespace Vantrel::Tutorials
