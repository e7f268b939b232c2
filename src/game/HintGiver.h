// Hints from the level solver: the HUD's hint button takes a snapshot of the live field (the blocks
// standing, their hit points, the character's block), searches it for a shortest win (bounded) and
// shows that line's first swipe as an arrow beside the character until the next swipe. From a field
// that can no longer be won it says so and offers a restart. Hints held are kept under the "hints"
// preference key: three to start, one more for each three-star clear, never more than nine. Placed
// on the game object; it owns the hints held, the snapshot search and its widgets.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"
#include "platform/routines/Routine.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Platform {
class SceneObject;
class TextLabel;
class UiImage;
class Button;
}  // namespace Platform
namespace Vantrel::Objects {
class FieldMover;
}
namespace Vantrel::Levels::Objects {
class Field;
class BaseBlock;
}  // namespace Vantrel::Levels::Objects

namespace Vantrel {

class Game;

class HintGiver : public Platform::Component {
public:
    // A snapshot larger than this is not searched: the hint says it cannot tell.
    static constexpr size_t MAX_STATES = 300'000;

    enum class Outcome { None, Move, NoWin, TooBig, NoneHeld };

    // Asks for a hint now, as the button does. A hint is spent only when it shows a move.
    Outcome Ask();

    int Held() const { return _held; }
    void Grant(int hints);
    int UsedThisLevel() const { return _usedThisLevel; }
    Outcome LastOutcome() const { return _outcome; }
    // The last move shown on this level ("L", "R", "U", "D"), or none (never asked, or no win left).
    std::optional<Levels::SolverMove> LastMove() const { return _lastMove; }
    bool IsArrowShown() const;
    // The note over the HUD that says why no arrow is shown (its text by catalogue key), with the
    // restart button when offered.
    void ShowNote(const std::string& key, bool offerRestart);

    // One block of the live field as the snapshot sees it.
    struct SnapshotBlock {
        float x = 0, z = 0;  // world position
        bool hard = false;
        int hp = 1;
        bool dead = false;
        bool current = false;  // the character stands on it
    };
    // The live field as a level grid whose start is the character's block (none without one).
    static std::optional<Levels::LevelGrid> Snapshot(const std::vector<SnapshotBlock>& blocks, float pitch);
    static std::optional<Levels::LevelGrid> Snapshot(const Levels::Objects::Field& field,
                                                     const Levels::Objects::BaseBlock* current);

    void OnStart() override;
    void OnDestroy() override;
    void Reflect(Platform::Reflector& r) override;

private:
    bool _askWhenReady = false;  // asked while the character was not ready to take a move
    void Build();
    void OnLevelLoaded();
    void HideArrow();
    void RefreshButton();
    void PlaceArrow();
    void PlaceNote();
    void ReportUse();
    Platform::Routine FrameRoutine();

    Platform::Ref<Game> _game;
    Platform::Ref<Objects::FieldMover> _fieldMover;
    Platform::Ref<Platform::Button> _button;
    Platform::Ref<Platform::TextLabel> _count;
    Platform::Ref<Platform::UiImage> _arrow;
    Platform::Ref<Platform::SceneObject> _note;
    Platform::Ref<Platform::TextLabel> _noteText;
    Platform::Ref<Platform::SceneObject> _noteRestart;
    Platform::RoutineHandle _routine;
    bool _subscribed = false;
    int _held = 0;
    int _countGeneration = -1;
    int _usedThisLevel = 0;
    int _movesAtHint = -1;
    int _movesAtNote = 0;
    Outcome _outcome = Outcome::None;
    std::optional<Levels::SolverMove> _lastMove;
};

}  // namespace Vantrel
