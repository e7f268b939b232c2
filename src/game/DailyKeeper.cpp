/*
 * Turns a calendar date into a playable level and turns its win into a streak. The date goes
 * through the generator to a level file, which PlayModeKeeper runs as a daily game; when the level
 * is cleared, the date is read back from that file's path, so the file name carries the day
 * through the whole run. The load and clear handlers act on the HUD, the title and the streak only
 * in daily mode. The streak pill is built once at start, hidden, and shown after a daily win.
 */
#include "game/DailyKeeper.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "core/GameEvents.h"
#include "game/Game.h"
#include "game/PlayModeKeeper.h"
#include "levels/LevelConfig.h"
#include "levels/LevelSymmetry.h"
#include "levels/PlayerRecords.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/files/WholeFile.h"
#include "platform/locale/Localisation.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Json.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/Tween.h"
#include "presentation/ui/CodeWidgets.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel {

PLATFORM_COMPONENT(DailyKeeper);

namespace Widgets = Pellomar::UI::Widgets;

void DailyKeeper::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
}

Levels::CalendarDate DailyKeeper::Today() {
    // An unset, empty or unparsable value falls through to the device clock.
    if (const char* env = std::getenv("VANTREL_TODAY"); env && *env)
        if (auto date = Levels::ParseDate(env)) return *date;
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // tm_year counts from 1900 and tm_mon from 0: 9 March 2025 arrives as 125, 2, 9 and leaves as
    // 2025, 3, 9.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

std::optional<Levels::DailyLevel> DailyKeeper::Make(const Levels::CalendarDate& date) {
    // The catalogue file itself, not the loaded catalogue: every caller (the tool included) avoids
    // exactly the same levels, so the day's text is the same wherever it is made.
    std::vector<std::string> avoid;
    // If the catalogue is missing or is not an object, the avoid list stays empty and a level is
    // still generated.
    if (auto catalogue = Platform::AssetDatabase::ReadJsonFile("levels/catalogue.json");
        catalogue && catalogue->is_object())
        for (const char* list : {"LevelsByOrder", "Items"})
            if (auto it = catalogue->find(list); it != catalogue->end() && it->is_array())
                for (const auto& file : *it) {
                    // Entries that are not strings, cannot be read or do not parse are skipped one
                    // by one, so a bad entry does not stop the rest. A file named in both lists
                    // adds its key twice.
                    if (!file.is_string()) continue;
                    const std::string path = "levels/" + file.get<std::string>();
                    if (auto text = Platform::AssetDatabase::ReadText(path))
                        if (auto grid = Levels::ParseLevelText(*text, path))
                            avoid.push_back(Levels::CanonicalKey(*grid));
                }
    // The generator gets canonical keys rather than file names, so a candidate is compared with
    // shipped levels by its grid.
    auto daily = Levels::MakeDailyLevel(date, avoid);
    if (!daily) Platform::Log::Error("No level could be made for " + Levels::FormatDate(date));
    return daily;
}

std::string DailyKeeper::WriteLevelFile(const Levels::CalendarDate& date) {
    auto daily = Make(date);
    if (!daily) return {};
    std::error_code ec;
    // The error code overloads keep a filesystem failure from throwing. The code itself is not
    // read: a folder that cannot be used shows up as a failed write below.
    const auto dir = std::filesystem::temp_directory_path(ec) / "vantrel-daily";
    std::filesystem::create_directories(dir, ec);
    // The file name comes from the grid's name, and OnLevelCleared later parses the day from this
    // path. Changing the naming here means changing DateOfDailyFile too, or wins stop counting.
    const auto path = dir / (daily->grid.name + ".level");
    if (!Platform::WriteWholeFile(path, daily->text)) {
        Platform::Log::Error("Cannot write the day's level to " + path.string());
        return {};
    }
    return path.string();
}

void DailyKeeper::PlayDay(const Levels::CalendarDate& date) {
    if (!_game) return;
    const std::string path = WriteLevelFile(date);
    // WriteLevelFile has already logged the reason, so the current game simply carries on.
    if (path.empty()) return;
    if (auto* keeper = PlayModeKeeper::Of(*_game))
        keeper->PlayApart(Levels::Storage::LevelConfig::FromLevelFile(path), -1, PlayMode::Daily);
}

void DailyKeeper::OnStart() {
    Build();
    GameEvents::LevelCleared.Subscribe(Platform::EventKey(this), [this] { OnLevelCleared(); });
    GameEvents::LevelLoaded.Subscribe(Platform::EventKey(this), [this] { OnLevelLoaded(); });
    // Lets OnDestroy tell whether there is anything to undo, as when the component is destroyed
    // before it was started. Both sides must use the same EventKey.
    _subscribed = true;
}

void DailyKeeper::OnDestroy() {
    if (!_subscribed) return;
    GameEvents::LevelCleared.Unsubscribe(Platform::EventKey(this));
    GameEvents::LevelLoaded.Unsubscribe(Platform::EventKey(this));
    _subscribed = false;
}

void DailyKeeper::Build() {
    // Without a game the expression yields an empty Ref; binding the result to a const reference
    // keeps that temporary alive to the end of the function.
    const auto& ui = _game ? _game->Ui() : Platform::Ref<Pellomar::UI::GameUI>();
    if (!ui) return;
    if (auto* win = ui->Get<Pellomar::UI::Panels::WinPanel>())
        if (Platform::SceneObject* card = win->GetObject().FindChild("Card")) {
            auto& pill = Widgets::Element(*card, "StreakPill", {0.5f, 0.0f}, {0.0f, -70.0f}, {820.0f, 90.0f});
            Widgets::Image(pill, Widgets::Hex(0x1B1F3BCC), Platform::UiImageShape::RoundedRect, 45.0f);
            _streakText = Platform::Ref<Platform::TextLabel>(
                &Widgets::Inset(Widgets::Label(pill, "Label", "", 42.0f, Widgets::Hex(0xFFFFFFFF)), 36.0f));
            // The two Refs stay empty when there is no UI, win panel or Card, so each later use
            // tests them first.
            _streakPill = Platform::Ref<Platform::SceneObject>(&pill);
            pill.SetActive(false);
        }
}

namespace {
// A label of the UI by its path below the UI root, e.g. "WinPanel/Card/Title".
Platform::TextLabel* LabelAt(Game& game, std::string_view path) {
    // Gives null when the UI, the path or the label component is missing; callers then leave the
    // text as it is.
    const auto& ui = game.Ui();
    Platform::Transform* t = ui ? ui->GetTransform().Find(path) : nullptr;
    return t ? t->GetObject().GetComponent<Platform::TextLabel>() : nullptr;
}
}  // namespace

void DailyKeeper::OnLevelLoaded() {
    // Runs on every load, before the mode test, so a pill shown for a daily win does not stay on
    // the card for the next level.
    if (_streakPill) _streakPill->SetActive(false);
    // The day's level is no numbered step: the HUD says what it is.
    // After the load has set the number (the tweens run after the loading routine's step).
    if (!_game || std::string_view(PlayModeKeeper::ModeNameOf(*_game)) != "daily") return;
    // The delayed call captures a Ref instead of this, and checks both the game and the mode
    // again, since either may have changed by the time it runs.
    Platform::Ref<Game> game = _game;
    Platform::Tween::DelayedCall(
        0.0f,
        [game] {
            if (game && std::string_view(PlayModeKeeper::ModeNameOf(*game)) == "daily")
                if (auto* label = LabelAt(*game.Get(), "GameplayPanel/LevelBadge/LevelLabel"))
                    label->SetTextKey("daily.title");
        },
        true);
}

void DailyKeeper::OnLevelCleared() {
    const auto* config = _game ? _game->CurrentLevelConfig() : nullptr;
    if (!config || std::string_view(PlayModeKeeper::ModeNameOf(*_game)) != "daily") return;
    // The day comes from the level played, not from the clock: a level started on the 9th and won
    // after midnight on the 10th counts for the 9th.
    const auto date = Levels::DateOfDailyFile(config->StagePath());
    if (!date) return;
    auto& store = Platform::PreferenceStore::Current();
    auto record = Records::StreakRecord::Load(store);
    const int64_t day = Levels::DayNumber(*date);
    // When the record refuses the win, nothing is saved or reported, but the card below still
    // shows the streak.
    if (record.OnDailyWin(day)) {
        record.Save(store);
        auto& client = Platform::AnalyticsClient::Current();
        client.Report("streak_changed", {{"streak", Platform::AnalyticsValue(record.streak)},
                                         {"best", Platform::AnalyticsValue(record.best)},
                                         {"date", Platform::AnalyticsValue(Levels::FormatDate(*date))}});
        client.SendBuffered();
    }
    // The streak is taken as of today, with a floor of 1 if the day just won is counted. If
    // StreakOn gives 0 for a counted older day, the card shows 1; if it gives 4, it shows 4.
    const int streak = std::max(record.StreakOn(Levels::DayNumber(Today())), record.Counted(day) ? 1 : 0);
    if (auto* title = LabelAt(*_game, "WinPanel/Card/Title")) title->SetTextKey("daily.title");
    if (_streakText) _streakText->SetTextKey("daily.streak", {{"count", streak}, {"best", record.best}});
    if (_streakPill) _streakPill->SetActive(true);
}

}  // namespace Vantrel
