/*
 * Builds a full-screen, scrolling list of level tiles in code and turns taps on it into play
 * requests. Build makes the widgets once and leaves them hidden; Open takes a snapshot of entries
 * from the level storage, the save and the stars record, and scrolling then works on that snapshot
 * until the next Open. ScrollTo clamps _scroll and calls Layout, which binds a small set of reused
 * tiles to the entries in view, and a tap goes through the tile's current entry to Play.
 * FrameRoutine polls the input once a frame through Tick. Apart from this, OnLevelLoaded writes
 * pool rounds into the stars record, where the next Open finds them.
 */
#include "game/LevelMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/GameEvents.h"
#include "game/DailyKeeper.h"
#include "game/Game.h"
#include "game/PlayModeKeeper.h"
#include "game/StarsKeeper.h"
#include "levels/GameSave.h"
#include "levels/LevelConfig.h"
#include "levels/LevelsStorage.h"
#include "levels/PlayerRecords.h"
#include "platform/input/Input.h"
#include "platform/locale/Localisation.h"
#include "platform/locale/NumberFormat.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Json.h"
#include "platform/scene/Reflect.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RightToLeftMirror.h"
#include "presentation/ui/CodeWidgets.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/PictureShapes.h"

namespace Vantrel {

PLATFORM_COMPONENT(LevelMap);

namespace Widgets = Pellomar::UI::Widgets;
using Levels::Storage::LevelsStorage;

namespace {
constexpr float HEADER = 430.0f;  // reference units above the tiles
constexpr float FOOTER = 300.0f;  // and below them
// How far a held pointer must travel, in the view's local units, before the press counts as a
// scroll. Anything shorter stays a tap, so a slightly unsteady finger still plays the tile.
constexpr float DRAG_SLOP = 24.0f;
constexpr float TILE_STAR_GAP = 52.0f;  // between the stars along a tile's foot

// A path without a slash comes back whole: find_last_of gives npos, and npos + 1 wraps to 0.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The stored level index a pool round's key names; -1 for a key that is none.
int IndexOfKey(const std::string& key) {
    int index = -1;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
    // The whole key has to be a number: "12" gives 12, while "12a" stops early, "" does not parse
    // and "-3" is negative, so all three give -1.
    return ec == std::errc() && end == key.data() + key.size() && index >= 0 ? index : -1;
}
}  // namespace

void LevelMap::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    // Injection may leave this empty, so each use of _game checks it first.
    r.Inject(_game);
}

// The keys are text in the record, where "10" sorts before "9"; the int map puts the rounds in
// numeric order, which Entries relies on for the order of its tiles. A missing or misshapen pool
// object gives an empty map, and a single bad key or value is skipped without losing the rest.
std::map<int, std::string> LevelMap::PoolRounds(Platform::PreferenceStore& store) {
    const Platform::Json record = Records::ReadObject(store, Records::StarsRecord::KEY, "record of stars");
    std::map<int, std::string> rounds;
    if (auto it = record.find(POOL_KEY); it != record.end() && it->is_object())
        for (const auto& [key, file] : it->items())
            if (const int index = IndexOfKey(key); index >= 0 && file.is_string())
                rounds[index] = file.get<std::string>();
    return rounds;
}

// Exactly one entry comes out marked next, and it is the last. With 5 ordered files, a record
// level of 7 and rounds kept for 5 and 6, the tiles are 0 to 4, then 5 and 6 from the pool, then 7
// as the next. With a record level of 3 they are 0 to 3 and no pool round is added.
std::vector<LevelMap::Entry> LevelMap::Entries(const std::vector<std::string>& orderedFiles,
                                               const std::map<int, std::string>& poolRounds, int recordLevel,
                                               Platform::PreferenceStore& store) {
    const Platform::Json stars = Records::ReadObject(store, Records::StarsRecord::KEY, "record of stars");
    std::vector<Entry> entries;
    auto add = [&](int index, const std::string& file, bool pool) {
        Entry e;
        e.index = index;
        e.file = file;
        e.pool = pool;
        e.next = index == recordLevel;
        // Stars are kept by file name and not by index, so a pool level played in two rounds shows
        // the same best on both tiles. The clamp holds a damaged count to the three stars a tile
        // can draw.
        if (auto it = stars.find(e.file); !e.file.empty() && it != stars.end() && it->is_number_integer())
            e.stars = std::clamp(it->get<int>(), 0, 3);
        entries.push_back(std::move(e));
    };
    // The lambda holds recordLevel by reference, so this clamp reaches its test for the next level
    // although it comes after the lambda. A negative record then marks index 0.
    recordLevel = std::max(0, recordLevel);
    const int ordered = static_cast<int>(orderedFiles.size());
    for (int i = 0; i < std::min(recordLevel + 1, ordered); ++i)
        add(i, orderedFiles[static_cast<size_t>(i)], false);
    // Beyond the ordered levels only the rounds on record: a record from before rounds were kept (or
    // one far along) does not make a tile for every index.
    for (const auto& [index, file] : poolRounds)
        if (index >= ordered && index < recordLevel) add(index, file, true);
    // The next pool round has a file only if it was loaded before and so is on record; otherwise
    // its name is empty and its stars stay at 0.
    if (recordLevel >= ordered)
        add(recordLevel, poolRounds.count(recordLevel) ? poolRounds.at(recordLevel) : "", true);
    return entries;
}

// If Build finds no UI, _root stays empty and the map never opens, but the subscription still
// records pool rounds as they are loaded.
void LevelMap::OnStart() {
    Build();
    GameEvents::LevelLoaded.Subscribe(Platform::EventKey(this), [this] { OnLevelLoaded(); });
    _subscribed = true;
    _routine = Platform::StartRoutine(*this, FrameRoutine());
}

// The handler holds a bare pointer to this component, so the subscription to the shared event has
// to end with it.
void LevelMap::OnDestroy() {
    if (_subscribed) GameEvents::LevelLoaded.Unsubscribe(Platform::EventKey(this));
    _subscribed = false;
}

void LevelMap::OnLevelLoaded() {
    // A pool round joins the map as it is played: the deck is shuffled afresh at every start.
    Game* game = _game.Get();
    auto storage = LevelsStorage::Instance();
    // Replays and the day's level are left out because they lie beside the progression, and
    // ordered levels because Entries lists them from the storage without any record.
    if (!game || !storage || game->IsBesideProgression() || !storage->IsRandomLevel(game->LevelIndex()))
        return;
    const auto* config = game->CurrentLevelConfig();
    if (!config) return;
    auto& store = Platform::PreferenceStore::Current();
    Platform::Json record = Records::ReadObject(store, Records::StarsRecord::KEY, "record of stars");
    Platform::Json rounds = record.contains(POOL_KEY) && record[POOL_KEY].is_object()
                                ? record[POOL_KEY]
                                : Platform::Json::object();
    const std::string key = std::to_string(game->LevelIndex());
    const std::string file = FileName(config->StagePath());
    // Loading the same round again, as a restart may do, changes nothing and so costs no write.
    if (rounds.contains(key) && rounds[key] == file) return;
    rounds[key] = file;
    while (rounds.size() > MAX_POOL_ROUNDS) {
        // The oldest round goes first (a key that is no index, first of all).
        auto oldest = rounds.begin();
        // A full scan by number, because the keys compared as text would put "1000" before "999"
        // and drop the wrong round. IndexOfKey gives -1 for a damaged key, which is below every
        // real index.
        for (auto it = rounds.begin(); it != rounds.end(); ++it)
            if (IndexOfKey(it.key()) < IndexOfKey(oldest.key())) oldest = it;
        rounds.erase(oldest);
    }
    // The star counts share this record. It was read whole and goes back whole, with only the pool
    // object replaced.
    record[POOL_KEY] = std::move(rounds);
    Records::WriteObject(store, Records::StarsRecord::KEY, record);
}

// Needs the game's UI as the parent of everything made here. Without it nothing is built, and the
// empty _root is what makes Open and IsOpen give up later.
void LevelMap::Build() {
    const auto& ui = _game ? _game->Ui() : Platform::Ref<Pellomar::UI::GameUI>();
    if (!ui) return;
    // The HUD's button is optional: without the gameplay panel the map is still built and the M
    // key still opens it.
    if (auto* hud = ui->Get<Pellomar::UI::Panels::GameplayPanel>()) {
        auto& button =
            Widgets::Element(hud->GetObject(), "MapButton", {0.0f, 0.0f}, {120.0f, 150.0f}, {162.0f, 162.0f});
        Widgets::Image(button, Widgets::Hex(0x1B1F3BFF), Platform::UiImageShape::Circle);
        auto& press = button.AddComponent<Platform::Button>();
        press.SetPressedScale(0.9f);
        press.OnClick.Subscribe(Platform::EventKey(this), [this] { Open(); });
        Widgets::Inset(Widgets::Label(button, "Label", "", 40.0f, Widgets::Hex(0xFFFFFFFF)), 22.0f)
            .SetTextKey("map.button");
    }

    Platform::SceneObject& root = Platform::UiSystem::CreateElement(ui->GetObject(), "LevelMap");
    auto& rootRect = *root.GetComponent<Platform::RectTransform>();
    // Anchors on opposite corners with no extra size make the root fill its parent at any screen
    // size.
    rootRect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rootRect.SetSizeDelta({0.0f, 0.0f});
    // Opaque, and a pointer target all over: no swipe reaches the field through it.
    Widgets::Image(root, Widgets::Hex(0x1B1F3BFF));
    _root = Platform::Ref<Platform::SceneObject>(&root);

    Platform::SceneObject& view = Platform::UiSystem::CreateElement(root, "Tiles");
    auto& viewRect = *view.GetComponent<Platform::RectTransform>();
    viewRect.SetAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
    viewRect.SetPivot({0.5f, 1.0f});
    // The width is fixed at 4 * 250 = 1000 units around the centre, while the height is what the
    // screen leaves between the 430 units of header and the 300 of footer. That is why the rest of
    // the code asks ViewHeight instead of using a constant.
    viewRect.SetOffsetMin({-COLUMNS * ROW / 2.0f, FOOTER});
    viewRect.SetOffsetMax({COLUMNS * ROW / 2.0f, -HEADER});
    _view = Platform::Ref<Platform::RectTransform>(&viewRect);

    // Header and footer come after the tiles, so they are drawn over a tile leaving the view.
    auto& header = Platform::UiSystem::CreateElement(root, "Header");
    auto& headerRect = *header.GetComponent<Platform::RectTransform>();
    headerRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    headerRect.SetPivot({0.5f, 1.0f});
    headerRect.SetSizeDelta({0.0f, HEADER});
    Widgets::Image(header, Widgets::Hex(0x1B1F3BFF));
    // Read from the right in a right-to-left language: the close button, the day's level and the
    // streak change sides.
    header.AddComponent<Platform::RightToLeftMirror>();
    // Two rows share the header: the title and the close button 175 units below its top, the day's
    // button and the streak 330 below.
    auto& title = Widgets::Element(header, "Title", {0.5f, 1.0f}, {0.0f, -175.0f}, {700.0f, 110.0f});
    Widgets::Label(title, "Label", "", 84.0f, Widgets::Hex(0xFFFFFFFF)).SetTextKey("map.title");
    auto& close =
        Widgets::Element(header, "MapCloseButton", {1.0f, 1.0f}, {-110.0f, -175.0f}, {162.0f, 162.0f});
    Widgets::Image(close, Widgets::Hex(0xFFFFFF33), Platform::UiImageShape::Circle);
    close.AddComponent<Platform::Button>().OnClick.Subscribe(Platform::EventKey(this), [this] { Close(); });
    Widgets::Label(close, "Label", "X", 56.0f, Widgets::Hex(0xFFFFFFFF));
    auto& today = Widgets::Element(header, "DailyButton", {0.5f, 1.0f}, {-170.0f, -330.0f}, {440.0f, 162.0f});
    Widgets::Image(today, Widgets::Hex(0xFFC83DFF), Platform::UiImageShape::RoundedRect, 55.0f);
    // The keeper is looked up on this component's own object at the time of the tap; where there
    // is none, the tap only closes the map.
    today.AddComponent<Platform::Button>().OnClick.Subscribe(Platform::EventKey(this), [this] {
        Close();
        if (auto* daily = GetObject().GetComponent<DailyKeeper>()) daily->PlayDay(DailyKeeper::Today());
    });
    Widgets::Inset(Widgets::Label(today, "Label", "", 44.0f, Widgets::Hex(0x33334DFF)), 30.0f)
        .SetTextKey("map.today");
    auto& streak = Widgets::Element(header, "Streak", {0.5f, 1.0f}, {270.0f, -330.0f}, {390.0f, 120.0f});
    auto& streakLabel = Widgets::Label(streak, "Label", "", 38.0f, Widgets::Hex(0xFFFFFFFF));
    streakLabel.SetAutoSize(true);
    streakLabel.SetFontSizeRange(24.0f, 38.0f);
    streakLabel.SetWrap(true);  // a longer language takes two lines rather than the screen's edge
    _streak = Platform::Ref<Platform::TextLabel>(&streakLabel);

    auto& footer = Platform::UiSystem::CreateElement(root, "Footer");
    auto& footerRect = *footer.GetComponent<Platform::RectTransform>();
    footerRect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    footerRect.SetPivot({0.5f, 0.0f});
    footerRect.SetSizeDelta({0.0f, FOOTER});
    Widgets::Image(footer, Widgets::Hex(0x1B1F3BFF));
    auto& next = Widgets::Element(footer, "MapNextButton", {0.5f, 0.0f}, {0.0f, 150.0f}, {640.0f, 162.0f});
    Widgets::Image(next, Widgets::Hex(0x3DC47EFF), Platform::UiImageShape::RoundedRect, 70.0f);
    // Play gets a reference into _entries and the loop carries on over the same vector afterwards,
    // so nothing that Play sets off may refill _entries.
    next.AddComponent<Platform::Button>().OnClick.Subscribe(Platform::EventKey(this), [this] {
        for (const Entry& e : _entries)
            if (e.next) Play(e);
    });
    _nextLabel = Platform::Ref<Platform::TextLabel>(
        &Widgets::Inset(Widgets::Label(next, "Label", "", 56.0f, Widgets::Hex(0xFFFFFFFF)), 40.0f));
    // IsOpen reads the root's active flag, so this is also what makes the map start out closed.
    root.SetActive(false);
}

bool LevelMap::IsOpen() const { return _root && _root->ActiveSelf(); }

// Never less than one row, so a view with no size yet, or a very short one, still gives the scroll
// and page sums a usable height.
float LevelMap::ViewHeight() const { return _view ? std::max(ROW, _view->Size().y) : ROW; }

// The rows are rounded up: 9 entries make (9 + 3) / 4 = 3 rows or 750 units, and a view of 600 can
// then scroll by 150. A list shorter than the view gives 0.
float LevelMap::MaxScroll() const {
    const int rows = (static_cast<int>(_entries.size()) + COLUMNS - 1) / COLUMNS;
    return std::max(0.0f, static_cast<float>(rows) * ROW - ViewHeight());
}

// Layout runs even if the offset stays the same. Open depends on that, since its new entries must
// reach the tiles at an unchanged scroll too.
void LevelMap::ScrollTo(float offset) {
    _scroll = std::clamp(offset, 0.0f, MaxScroll());
    Layout();
}

void LevelMap::Open() {
    Game* game = _game.Get();
    auto storage = LevelsStorage::Instance();
    if (!game || !storage || !_root || !game->Save()) return;
    std::vector<std::string> ordered;
    // A null config keeps its place as an empty name. Skipping it would shift every later level,
    // because Entries takes the position in this list as the level's index.
    for (const auto& config : storage->LevelsByOrder())
        ordered.push_back(config ? FileName(config->StagePath()) : "");
    auto& store = Platform::PreferenceStore::Current();
    const int recordLevel = game->Save()->Level();
    _entries = Entries(ordered, PoolRounds(store), recordLevel, store);
    if (_nextLabel) _nextLabel->SetTextKey("map.play_level", {{"level", recordLevel + 1}});
    // Worked out for today at each opening; the label is not touched again while the map stays
    // open.
    const auto streak = Records::StreakRecord::Load(store);
    const int now = streak.StreakOn(Levels::DayNumber(DailyKeeper::Today()));
    if (_streak) _streak->SetTextKey("map.streak", {{"count", now}, {"best", streak.best}});
    _root->SetActive(true);
    // The layout pass has to come before ScrollTo, which clamps by the view's size; after a change
    // of screen size the old height would give a wrong limit.
    Platform::UiSystem::Layout();
    // The next level's row in the middle of the view.
    const float nextRow = static_cast<float>((_entries.empty() ? 0 : _entries.size() - 1) / COLUMNS);
    ScrollTo(nextRow * ROW - ViewHeight() / 2.0f + ROW / 2.0f);
}

// The drag must end here as well, because Tick does not see the pointer's release while the map is
// closed. Otherwise a drag cut short by a key could go on at the next opening.
void LevelMap::Close() {
    if (_root) _root->SetActive(false);
    _dragging = false;
}

void LevelMap::Play(const Entry& entry) {
    Game* game = _game.Get();
    auto storage = LevelsStorage::Instance();
    Close();
    PlayModeKeeper* keeper = game ? PlayModeKeeper::Of(*game) : nullptr;
    if (!keeper || !storage) return;
    // If the next level is already on the field, closing the map is all that is needed. The keeper
    // is called, with no config and index -1, only when a level beside the progression is running,
    // the game stands at another index, or the level on the field is already won.
    if (entry.next) {
        // Straight on: already on the field unless a replay or the day's level is.
        if (game->IsBesideProgression() || game->LevelIndex() != entry.index || game->IsWin())
            keeper->PlayApart(nullptr, -1, PlayMode::Replay);
        return;
    }
    std::shared_ptr<Levels::Storage::LevelConfig> config;
    // An ordered level is found by its index. A pool round's index tells only when it was played,
    // not where it stands in the pool, so it is found by file name instead.
    if (!entry.pool) config = storage->OrderedLevel(entry.index);
    if (!config && entry.pool && !entry.file.empty())
        for (const auto& pooled : storage->PoolLevels())
            if (pooled && FileName(pooled->StagePath()) == entry.file) {
                config = pooled;
                break;
            }
    // A pool file that the storage no longer lists leaves config empty, and then the tap has only
    // closed the map.
    if (config) keeper->PlayApart(config, entry.index, PlayMode::Replay);
}

void LevelMap::Layout() {
    if (!_view) return;
    const float height = ViewHeight();
    // The two extra rows cover a row cut off at each edge. A view of 1100 units holds 4.4 rows;
    // scrolled by 0.8 of a row it touches rows 0 to 5, which is floor(4.4) + 2 = 6 rows or 24
    // tiles.
    const size_t wanted = static_cast<size_t>((std::floor(height / ROW) + 2) * COLUMNS);
    while (_tiles.size() < wanted) {
        // Tiles are made once and reused as the map scrolls.
        const size_t slot = _tiles.size();
        Tile tile;
        auto& e = Widgets::Element(_view->GetObject(), "Tile" + std::to_string(slot), {0.5f, 1.0f},
                                   {0.0f, 0.0f}, {TILE, TILE});
        tile.back = Platform::Ref<Platform::UiImage>(
            &Widgets::Image(e, Widgets::Hex(0xFFFFFFFF), Platform::UiImageShape::RoundedRect, 40.0f));
        e.AddComponent<Platform::CanvasGroup>();
        // The handler keeps the slot number and not a pointer, since _tiles may move its elements
        // as it grows. The entry is read at the tap because scrolling binds the same tile to other
        // levels.
        e.AddComponent<Platform::Button>().OnClick.Subscribe(Platform::EventKey(this), [this, slot] {
            // A press that turned into a scroll can still end as a click on the tile under it;
            // _dragged keeps that from starting a level.
            if (_dragged || slot >= _tiles.size()) return;
            const int entry = _tiles[slot].entry;
            if (entry >= 0 && entry < static_cast<int>(_entries.size()))
                Play(_entries[static_cast<size_t>(entry)]);
        });
        auto& number = Widgets::Element(e, "Number", {0.5f, 0.5f}, {0.0f, 28.0f}, {TILE, 90.0f});
        tile.number = Platform::Ref<Platform::TextLabel>(
            &Widgets::Label(number, "Label", "", 64.0f, Widgets::Hex(0x33334DFF)));
        auto& mark = Widgets::Element(e, "Mark", {0.5f, 1.0f}, {0.0f, -22.0f}, {TILE, 36.0f});
        tile.mark = Platform::Ref<Platform::TextLabel>(
            &Widgets::Label(mark, "Label", "", 28.0f, Widgets::Hex(0x33334DFF)));
        for (int s = 0; s < 3; ++s) {
            auto& star =
                Widgets::Element(e, "Star" + std::to_string(s), {0.5f, 0.0f},
                                 {(static_cast<float>(s) - 1.0f) * TILE_STAR_GAP, 46.0f}, {50.0f, 50.0f});
            auto& image = Widgets::Image(star, {1, 1, 1, 1});
            // Not a pointer target, so a tap on a star goes to the tile's button behind it.
            image.SetRaycastTarget(false);
            tile.stars[s] = Platform::Ref<Platform::UiImage>(&image);
        }
        tile.object = Platform::Ref<Platform::SceneObject>(&e);
        _tiles.push_back(std::move(tile));
    }
    const int firstRow = static_cast<int>(std::floor(_scroll / ROW));
    // Levels follow the reading direction: from the right in a right-to-left language.
    const float side = Platform::Localisation::Current().Language().RightToLeft ? -1.0f : 1.0f;
    for (size_t slot = 0; slot < _tiles.size(); ++slot) {
        Tile& tile = _tiles[slot];
        // With _scroll at 600 the first row is 2, so slot 5 takes row 3, column 1 and entry 13,
        // and its y is -125 - 750 + 600 = -275. ScrollTo keeps _scroll at 0 or above, so the row
        // is never negative.
        const int row = firstRow + static_cast<int>(slot) / COLUMNS;
        const int col = static_cast<int>(slot) % COLUMNS;
        const int entry = row * COLUMNS + col;
        const float y = -ROW / 2.0f - static_cast<float>(row) * ROW + _scroll;
        // A row leaving the view fades out under the header or footer.
        const float inside = std::min(y + height - TILE / 2.0f, -TILE / 2.0f - y);
        // inside is how far the tile's nearer edge lies within the view, negative once it sticks
        // out. At 0 or more the tile is opaque, 52.5 units out gives 0.5, and at 105, half the
        // tile, it is gone.
        const float alpha = std::clamp(1.0f + inside / (TILE * 0.5f), 0.0f, 1.0f);
        const bool shown = entry < static_cast<int>(_entries.size()) && alpha > 0.02f;
        // The -1 takes the tile out of TilesInView and makes a click that still reaches it do
        // nothing.
        tile.entry = shown ? entry : -1;
        if (tile.object->ActiveSelf() != shown) tile.object->SetActive(shown);
        if (!shown) continue;
        auto& rect = *tile.object->GetComponent<Platform::RectTransform>();
        // Column 0 lies at (0 - 1.5) * 250 = -375, or at +375 where side is -1.
        rect.SetAnchoredPosition({side * (static_cast<float>(col) - (COLUMNS - 1) / 2.0f) * ROW, y});
        tile.object->GetComponent<Platform::CanvasGroup>()->SetAlpha(alpha);
        const Entry& e = _entries[static_cast<size_t>(entry)];
        // The next level is tested first, since a pool round can be the next one as well.
        tile.back->SetColour(Widgets::Hex(e.next ? 0xFFC83DFF : e.pool ? 0xD9ECFFFF : 0xFFFFFFFF));
        tile.number->SetText(
            Platform::FormatInteger(Platform::Localisation::Current().Language().Code, e.index + 1));
        // Tiles are reused, so an ordinary level has to clear the mark its tile may carry from an
        // earlier entry.
        if (e.next || e.pool)
            tile.mark->SetTextKey(e.next ? "map.next" : "map.pool");
        else
            tile.mark->SetText("");
        for (int s = 0; s < 3; ++s) {
            tile.stars[s]->GetObject().SetActive(!e.next);
            // The stars are placed again on each pass and not only when made, because tiles
            // outlive a change of language and side may have turned since.
            if (auto* at = tile.stars[s]->GetObject().GetComponent<Platform::RectTransform>())
                at->SetAnchoredPosition({side * (static_cast<float>(s) - 1.0f) * TILE_STAR_GAP, 46.0f});
            tile.stars[s]->SetTexture(Pellomar::UI::StarPicture(s < e.stars));
        }
    }
}

// Reports what the last Layout bound, so after Close it still gives the tiles of the last showing.
std::vector<int> LevelMap::TilesInView() const {
    std::vector<int> entries;
    for (const Tile& tile : _tiles)
        if (tile.entry >= 0) entries.push_back(tile.entry);
    std::sort(entries.begin(), entries.end());
    return entries;
}

void LevelMap::Tick() {
    using Platform::Input;
    // While the game is loading, M neither opens nor closes the map; an open one can still be
    // closed with Escape.
    if (Input::KeyDown("M") && _game && !_game->IsLoading()) IsOpen() ? Close() : Open();
    if (!IsOpen()) return;
    // One row of the old page stays in sight: a view of 1000 units moves by 750. The step is never
    // less than a row.
    const float page = std::max(ROW, ViewHeight() - ROW);
    // Steps from several inputs in one frame add up here, while Home, End and a drag replace what
    // came before them. Going past either end is fine, as ScrollTo clamps.
    float target = _scroll;
    if (Input::KeyDown("Down")) target += ROW;
    if (Input::KeyDown("Up")) target -= ROW;
    if (Input::KeyDown("PageDown")) target += page;
    if (Input::KeyDown("PageUp")) target -= page;
    if (Input::KeyDown("Home")) target = 0.0f;
    if (Input::KeyDown("End")) target = MaxScroll();
    if (Input::KeyDown("Escape")) return Close();
    if (Input::KeyDown("Return")) {
        for (const Entry& e : _entries)
            if (e.next) return Play(e);
    }
    // A wheel notch moves half a row; down the list is a turn towards the player.
    target -= Input::MouseWheel() * ROW * 0.5f;

    glm::vec2 local(0.0f);
    const glm::vec2 pointer = Input::PointerPosition();
    if (Input::PointerDown()) {
        // Cleared at the next press and not at the release, so the click that comes with the
        // release can still see that this was a drag.
        _dragged = false;
        _dragging =
            _view && _view->ContainsScreenPoint(pointer) && _view->ScreenPointToLocalPoint(pointer, local);
        _dragFromY = local.y;
        _dragFromScroll = _scroll;
    } else if (_dragging && Input::PointerHeld() && _view->ScreenPointToLocalPoint(pointer, local)) {
        // Measured from the press and added to the scroll at the press, so rounding does not build
        // up over the frames. Once past 24 units the whole way counts: 30 units up from a scroll
        // of 500 gives 530. Coming back within 24 does not turn the drag into a tap again.
        const float moved = local.y - _dragFromY;
        if (std::abs(moved) > DRAG_SLOP) _dragged = true;
        if (_dragged) target = _dragFromScroll + moved;
    }
    if (Input::PointerUp()) _dragging = false;
    // Without input target is an untouched copy of _scroll, so the exact comparison holds and an
    // idle map skips Layout.
    if (target != _scroll) ScrollTo(target);
}

// Runs without an end of its own; the wait for the next frame is what hands control back after
// each Tick.
Platform::Routine LevelMap::FrameRoutine() {
    for (;;) {
        Tick();
        co_await Platform::NextFrame{};
    }
}

}  // namespace Vantrel
