/*
 * Turns level events into analytics reports. LevelReady sends level_start and LevelDecided sends
 * level_finish, while LevelStarted only stamps the moment play began, from which the finish works
 * out its duration. Both reports are built by ReportLevelEvent, where a null result means a start
 * and leaves the fields about the outcome at 0. A missing collaborator other than the game costs
 * its own value, not the whole event.
 */
#include "game/LevelAnalytics.h"

#include <cmath>
#include <string>
#include <string_view>

#include "field/Combo.h"
#include "field/Field.h"
#include "field/FieldMover.h"
#include "field/GameScores.h"
#include "game/Game.h"
#include "game/HintGiver.h"
#include "game/PlayModeKeeper.h"
#include "game/StarsKeeper.h"
#include "levels/Level.h"
#include "levels/LevelConfig.h"
#include "levels/LevelsStorage.h"
#include "levels/Stage.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

namespace Vantrel {

PLATFORM_COMPONENT(LevelAnalytics);

void LevelAnalytics::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
    r.Inject(_fieldMover);
    r.Inject(_scores);
}

void LevelAnalytics::OnStart() {
    GameEvents::LevelReady.Subscribe(Platform::EventKey(this), [this] { OnLevelReady(); });
    GameEvents::LevelStarted.Subscribe(Platform::EventKey(this), [this] { OnLevelStarted(); });
    GameEvents::LevelDecided.Subscribe(Platform::EventKey(this),
                                       [this](LevelResult result) { OnLevelDecided(result); });
    _subscribed = true;
}

void LevelAnalytics::OnDestroy() {
    // Destroyed before OnStart ran, the component has no subscriptions to undo.
    if (!_subscribed) return;
    GameEvents::LevelReady.Unsubscribe(Platform::EventKey(this));
    GameEvents::LevelStarted.Unsubscribe(Platform::EventKey(this));
    GameEvents::LevelDecided.Unsubscribe(Platform::EventKey(this));
    _subscribed = false;
}

void LevelAnalytics::OnLevelReady() {
    // Negative means play has not begun. Without this reset, a level decided before LevelStarted
    // would be timed from the previous level's start.
    _playStartedAt = -1.0f;
    ReportLevelEvent("level_start", nullptr);
}

// Unscaled, so a changed time scale does not distort the reported duration.
void LevelAnalytics::OnLevelStarted() { _playStartedAt = Platform::Time::UnscaledTimeSinceStart(); }

void LevelAnalytics::OnLevelDecided(LevelResult result) {
    ReportLevelEvent("level_finish", result == LevelResult::Win ? "win" : "lose");
}

void LevelAnalytics::ReportLevelEvent(const char* name, const char* result) {
    if (!_game) return;
    const Game& game = *_game;
    Platform::AnalyticsParams params{{"level_number", Platform::AnalyticsValue(game.LevelIndex() + 1)}};
    if (result) params.push_back({"result", Platform::AnalyticsValue(result)});
    // What a designer needs to judge the level: which file, how it went, how far the player got.
    const Levels::Level* level = game.CurrentLevel();
    const std::string path = level && level->Config() ? level->Config()->StagePath() : std::string();
    const Levels::Objects::Field* field = level && level->Stage() ? level->Stage()->Field() : nullptr;
    const Scores::Combo* combo = _scores ? _scores->Combo() : nullptr;
    // True only for a finish whose level was really started; otherwise the duration stays 0.
    const bool started = result != nullptr && _playStartedAt >= 0.0f;
    const float played = started ? Platform::Time::UnscaledTimeSinceStart() - _playStartedAt : 0.0f;
    // Which catalogue and how the level was chosen: a level's number alone means another level in
    // another catalogue, in the pool or in a replay.
    if (auto storage = Levels::Storage::LevelsStorage::Instance())
        params.push_back({"catalogue_version", Platform::AnalyticsValue(storage->CatalogueVersion())});
    params.push_back({"mode", Platform::AnalyticsValue(PlayModeKeeper::ModeNameOf(game))});
    // Keeps the file name alone: "a/b/c.json" gives "c.json". With no slash, npos + 1 wraps to 0
    // and the whole path is kept, so an empty path is fine too.
    params.push_back({"level_file", Platform::AnalyticsValue(path.substr(path.find_last_of('/') + 1))});
    params.push_back({"swipes", Platform::AnalyticsValue(result && _fieldMover ? _fieldMover->Moves() : 0)});
    // Seconds to whole milliseconds, rounded to nearest: 12.3456 s is sent as 12346.
    params.push_back(
        {"duration_ms", Platform::AnalyticsValue(static_cast<int>(std::lround(played * 1000.0f)))});
    // Counted at the start as well as the finish, so the two events together show how many blocks
    // were cleared.
    params.push_back(
        {"blocks_left", Platform::AnalyticsValue(field ? static_cast<int>(field->AliveBlocks().size()) : 0)});
    params.push_back(
        {"highest_combo", Platform::AnalyticsValue(result && combo ? combo->HighestLevel() : 0)});
    auto* stars = game.GetObject().GetComponent<StarsKeeper>();
    auto* hints = game.GetObject().GetComponent<HintGiver>();
    // SettleWin is called only for a win. The null test on result must come before the
    // string_view, which cannot be built from null; the view compares the text, not the pointers.
    params.push_back({"stars", Platform::AnalyticsValue(stars && result && std::string_view(result) == "win"
                                                            ? stars->SettleWin()
                                                            : 0)});
    params.push_back({"hints_used", Platform::AnalyticsValue(result && hints ? hints->UsedThisLevel() : 0)});
    auto& client = Platform::AnalyticsClient::Current();
    client.Report(name, std::move(params));
    client.SendBuffered();
}

}  // namespace Vantrel
