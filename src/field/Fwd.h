// Forward declarations of the field-play classes, for headers that only point to them.
// Owns nothing; each type is defined by its own header in src/field/.
#pragma once

namespace Vantrel::Characters {
class Character;
class CharacterCollider;
class CharacterCombo;
class ClothSimulation;
}  // namespace Vantrel::Characters

namespace Vantrel::Fx {
class ComboParticleSystem;
}  // namespace Vantrel::Fx

namespace Vantrel::Levels::Objects {
class BaseBlock;
class Field;
}  // namespace Vantrel::Levels::Objects

namespace Vantrel::Objects {
class FieldMover;
}  // namespace Vantrel::Objects

namespace Vantrel::Scores {
class Combo;
class GameScores;
}  // namespace Vantrel::Scores
