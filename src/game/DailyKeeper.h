// The day's level and the streak: makes a calendar day's level (the level rules' generator, from the
// date alone, unlike every shipped level), plays it beside the progression (the map's "TODAY'S LEVEL"
// plays today's by the device's local date), and counts each daily win into the streak under the "streak"
// preference key, shown on the daily win card. A win on a day at or before the last counted one (a
// replay, or a clock set back) changes nothing: a clock set back neither breaks the streak nor counts a
// day twice, and today's level is always the local date's. Placed on the game object.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "levels/LevelDaily.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Platform {
class TextLabel;
class SceneObject;
}  // namespace Platform
namespace Vantrel::Levels::Storage {
class LevelConfig;
}

namespace Vantrel {

class Game;

class DailyKeeper : public Platform::Component {
public:
    // Today by the device's local clock; VANTREL_TODAY=YYYY-MM-DD sets it for testing.
    static Levels::CalendarDate Today();
    // The day's level text, the shipped catalogue avoided; none (one error line) when none is made.
    static std::optional<Levels::DailyLevel> Make(const Levels::CalendarDate& date);
    // The day's level written to a file of its own ("daily-YYYY-MM-DD.level" in the temporary folder),
    // for a run that plays it; empty (one error line) on failure.
    static std::string WriteLevelFile(const Levels::CalendarDate& date);

    // Plays the day's level now.
    void PlayDay(const Levels::CalendarDate& date);

    void OnStart() override;
    void OnDestroy() override;
    void Reflect(Platform::Reflector& r) override;

private:
    void Build();
    void OnLevelCleared();
    void OnLevelLoaded();

    Platform::Ref<Game> _game;
    Platform::Ref<Platform::SceneObject> _streakPill;
    Platform::Ref<Platform::TextLabel> _streakText;
    bool _subscribed = false;
};

}  // namespace Vantrel
