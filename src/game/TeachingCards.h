// Teaching beyond the first level: the first ordered level where a mechanic appears shows a one-line
// card about it (the goal, falling off an empty square, Hard blocks, blocks with more hit points, holes),
// found from the catalogue's order and the levels' contents, so it follows the level set as it grows
// and is reordered. The card shows when the level loads and goes with the first move. On the tutorial
// level a swipe that does nothing gets a visible nudge: the hint pulses and the character wobbles.
// Placed on the game object; it owns which card shows and the nudge.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
namespace Vantrel::Levels {
struct LevelGrid;
}
namespace Vantrel::Levels::Storage {
class LevelConfig;
}

namespace Vantrel {

class Game;

class TeachingCards : public Platform::Component {
public:
    enum class Mechanic { Goal = 0, Fall = 1, Hard = 2, HitPoints = 3, Holes = 4, Count };

    static std::string CardText(Mechanic mechanic);
    // Whether a level's grid shows the mechanic (the goal and falling are on every level).
    static bool Shows(const Levels::LevelGrid& grid, Mechanic mechanic);
    // For each mechanic, the index in `ordered` of the first level that teaches it (-1 when none does).
    // The first level is the tutorial, where nothing falls: falling is taught on the next level.
    static std::vector<int> FirstLevels(
        const std::vector<std::shared_ptr<Levels::Storage::LevelConfig>>& ordered);
    // The same for the first `count` levels that `level` gives by index, asking for no level past the
    // one where every mechanic has been met: levels are read when first asked for.
    static std::vector<int> FirstLevels(
        int count, const std::function<std::shared_ptr<Levels::Storage::LevelConfig>(int)>& level);
    // The card lines for the ordered level at `index` (empty for most levels).
    static std::vector<std::string> LinesFor(const std::vector<int>& firstLevels, int index);

    const std::vector<std::string>& ShownLines() const { return _lines; }
    int Nudges() const { return _nudges; }

    void OnStart() override;
    void OnDestroy() override;
    void Reflect(Platform::Reflector& r) override;

private:
    Platform::Routine FrameRoutine();
    void Tick();
    void ShowCard(const std::vector<std::string>& lines);
    void SetCardText();
    void OnSwipe();
    void Nudge();

    Platform::Ref<Game> _game;
    Platform::Ref<Objects::FieldMover> _fieldMover;
    Platform::Ref<Pellomar::UI::GameUI> _ui;
    Platform::RoutineHandle _routine;
    const void* _level = nullptr;
    std::vector<int> _firstLevels;
    const void* _orderedOf = nullptr;
    int _firstLevelsUpTo = -1;  // _firstLevels holds what the levels up to this index teach
    std::vector<std::string> _lines;
    int _index = -1;  // the ordered level whose lines are shown
    int _linesGeneration = -1;
    int _nudges = 0;
    bool _subscribed = false;
};

}  // namespace Vantrel
