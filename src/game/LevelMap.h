// The map of the levels reached so far: every ordered level up to the next one, then the pool rounds
// in the order they were played, each with its best stars, the next one marked. Opened from the HUD's
// map button (or M); a cleared level plays again as a replay (the record's level never moves), the
// next one plays straight on, and today's level is one tap away with the streak beside it. Scrolls by
// touch or mouse drag, the mouse wheel and the keys (arrows, Page Up/Down, Home/End, Return plays the
// next, Escape closes). Only the tiles in view exist, so a long map costs what a short one does.
// Placed on the game object; it owns the map's widgets and the record of pool rounds played.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/routines/Routine.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Platform {
class SceneObject;
class TextLabel;
class UiImage;
class RectTransform;
class PreferenceStore;
}  // namespace Platform

namespace Vantrel {

class Game;

class LevelMap : public Platform::Component {
public:
    static constexpr int COLUMNS = 4;
    static constexpr float TILE = 210.0f;
    static constexpr float ROW = 250.0f;
    // The key of the pool rounds inside the stars record (no level file starts with '$'): an object
    // from the round's stored level index to its file, so a record far along stays small.
    static constexpr const char* POOL_KEY = "$pool";
    // Rounds kept: the latest ones, so the record stays small however long a player plays.
    static constexpr size_t MAX_POOL_ROUNDS = 2000;

    struct Entry {
        int index = 0;     // stored level index; the tile shows index + 1
        std::string file;  // level file name; empty for a pool round not yet known
        int stars = 0;     // best stars
        bool next = false;
        bool pool = false;
    };

    // The map's tiles: the ordered levels up to `recordLevel`, then the pool rounds played before it
    // (by stored index), then the next level.
    static std::vector<Entry> Entries(const std::vector<std::string>& orderedFiles,
                                      const std::map<int, std::string>& poolRounds, int recordLevel,
                                      Platform::PreferenceStore& store);
    static std::map<int, std::string> PoolRounds(Platform::PreferenceStore& store);

    void Open();
    void Close();
    bool IsOpen() const;
    // Plays the tile's level: a replay of a cleared one, or the next one straight on.
    void Play(const Entry& entry);
    const std::vector<Entry>& Shown() const { return _entries; }
    float Scroll() const { return _scroll; }
    float MaxScroll() const;
    void ScrollTo(float offset);
    // The position in Shown() of every tile in view, in order (tests and pictures).
    std::vector<int> TilesInView() const;

    void OnStart() override;
    void OnDestroy() override;
    void Reflect(Platform::Reflector& r) override;

private:
    struct Tile {
        Platform::Ref<Platform::SceneObject> object;
        Platform::Ref<Platform::UiImage> back;
        Platform::Ref<Platform::TextLabel> number;
        Platform::Ref<Platform::TextLabel> mark;
        Platform::Ref<Platform::UiImage> stars[3];
        int entry = -1;
    };

    void Build();
    void Layout();
    void Tick();
    void OnLevelLoaded();
    float ViewHeight() const;
    Platform::Routine FrameRoutine();

    Platform::Ref<Game> _game;
    Platform::Ref<Platform::SceneObject> _root;
    Platform::Ref<Platform::RectTransform> _view;
    Platform::Ref<Platform::TextLabel> _streak;
    Platform::Ref<Platform::TextLabel> _nextLabel;
    std::vector<Tile> _tiles;
    std::vector<Entry> _entries;
    Platform::RoutineHandle _routine;
    bool _subscribed = false;
    float _scroll = 0.0f;
    bool _dragging = false;
    bool _dragged = false;
    float _dragFromY = 0.0f;
    float _dragFromScroll = 0.0f;
};

}  // namespace Vantrel
