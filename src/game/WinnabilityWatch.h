// Keeps an eye on whether the live field can still be won: whenever the field settles after a move it
// searches, a bounded slice per frame (about SLICE_SECONDS of a frame), for any sequence of
// swipes that still wins. When none is left it shows the calm "no way to win" card, whose tap restarts
// the level; the level itself is not failed. The first search of a level also gives the fewest swipes
// that win it. Placed on the game object; it owns the search and when the card shows.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "levels/WinSearch.h"
#include "platform/routines/Routine.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Pellomar::UI {
class GameUI;
}
namespace Vantrel::Objects {
class FieldMover;
}
namespace Vantrel::Levels::Objects {
class Field;
class BaseBlock;
}  // namespace Vantrel::Levels::Objects
namespace Vantrel::Levels {
class Level;
}

namespace Vantrel {

class Game;

class WinnabilityWatch : public Platform::Component {
public:
    // A frame's share: leaves room under 0.05 ms for the one step of STATES_PER_CHECK that may run
    // past it (a state of a 15x15 field expands in about a microsecond).
    static constexpr float SLICE_SECONDS = 0.000035f;
    // States expanded between two looks at the clock.
    static constexpr size_t STATES_PER_CHECK = 2;
    static constexpr size_t MAX_STATES = 150'000;
    // What the search may hold (states, depths and table): past it the field is left undecided.
    static constexpr size_t MAX_BYTES = Levels::WinSearch::DEFAULT_MAX_BYTES;

    WinnabilityWatch() = default;

    // The fewest swipes that win the current level from its start; -1 while unknown, and for good when
    // the first swipe came before the search from the start was decided (a later position's count is
    // not the level's).
    int FewestSwipes() const { return _fewest; }
    Levels::WinSearch::Status Status() const { return _search.GetStatus(); }
    size_t StatesSeen() const { return _search.StatesSeen(); }
    bool IsCardShown() const;

    // The live field as a field model, the character on `current` (none when there is no field).
    static std::shared_ptr<Levels::FieldModel> ModelOf(const Levels::Objects::Field& field,
                                                       const Levels::Objects::BaseBlock* current);
    // One frame's work (the routine calls it; tests and benchmarks may too).
    void Tick();

    void OnStart() override;
    void Reflect(Platform::Reflector& r) override;

private:
    Platform::Routine FrameRoutine();
    void ShowCard(bool shown);

    Platform::Ref<Game> _game;
    Platform::Ref<Objects::FieldMover> _fieldMover;
    Platform::Ref<Pellomar::UI::GameUI> _ui;
    Platform::RoutineHandle _routine;
    Levels::WinSearch _search;
    // Weak, so a level loaded where the last one was freed is still a new level.
    Platform::Ref<Levels::Level> _level;
    std::vector<std::int32_t> _signature;
    std::vector<std::int32_t> _looked;  // this frame's signature, kept to spare an allocation a frame
    bool _firstSearch = false;
    bool _searchFromStart = false;  // the running search began before the level's first swipe
    int _fewest = -1;
};

}  // namespace Vantrel
