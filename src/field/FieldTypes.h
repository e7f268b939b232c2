// Forward declarations of the services and data the field-play classes talk to, so their headers stay
// light. Owns nothing; each type is defined by its own header.
#pragma once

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

namespace Vantrel {
class GameContext;
namespace Objects {
class ColorsPreset;
class FieldMover;
class GameInput;
class GameTime;
}  // namespace Objects
namespace Sounds {
class GameSound;
}
namespace Cameras {
class GameCameras;
}
namespace Tutorials {
class Tutorial;
}
namespace Levels {
class Level;
class Stage;
namespace Objects {
class BaseBlock;
class BaseFracturedObject;
class Field;
}  // namespace Objects
}  // namespace Levels
namespace Characters {
class Character;
class CharacterCollider;
class CharacterCombo;
}  // namespace Characters
namespace Scores {
class Combo;
class GameScores;
}  // namespace Scores
namespace Fx {
class BreakFracturedObjectFx;
class ComboParticleSystem;
}  // namespace Fx
}  // namespace Vantrel

namespace Pellomar::UI {
class GameUI;
}
