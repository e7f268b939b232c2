// Forward declarations of the panels, HUD, colours, cameras and sound, for headers that only point to them.
// Owns nothing; each type is defined by its own header in src/presentation/.
#pragma once

namespace Pellomar::UI {
class GameUI;
}  // namespace Pellomar::UI

namespace Vantrel::Cameras {
class GameCameras;
}  // namespace Vantrel::Cameras

namespace Vantrel::Objects {
class ColorsChanger;
class ColorsPreset;
}  // namespace Vantrel::Objects

namespace Vantrel::Sounds {
class GameSound;
}  // namespace Vantrel::Sounds
