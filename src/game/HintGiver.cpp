#include "game/HintGiver.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/FieldMoverState.h"
#include "core/GameEvents.h"
#include "field/BaseBlock.h"
#include "field/Character.h"
#include "field/Field.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "game/PlayModeKeeper.h"
#include "game/StarsKeeper.h"
#include "levels/Level.h"
#include "levels/PlayerRecords.h"
#include "levels/Stage.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/locale/Localisation.h"
#include "platform/locale/NumberFormat.h"
#include "platform/log/Log.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Screen.h"
#include "presentation/ui/CodeWidgets.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/PictureShapes.h"
#include "presentation/ui/TutorialPanel.h"

namespace Vantrel {

PLATFORM_COMPONENT(HintGiver);

namespace Widgets = Pellomar::UI::Widgets;
using Levels::Objects::BaseBlock;
using Levels::Objects::Field;

namespace {
// How far from the character the arrow sits, in reference canvas units (1920 high).
constexpr float ARROW_OFFSET = 150.0f;
constexpr float ARROW_SIZE = 150.0f;
constexpr float NOTE_Y = 372.0f;   // over the blocks-to-go counter
constexpr float NOTE_GAP = 24.0f;  // between a start prompt and a note lifted above it
}  // namespace

void HintGiver::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
    r.Inject(_fieldMover);
}

std::optional<Levels::LevelGrid> HintGiver::Snapshot(const Field& field, const BaseBlock* current) {
    std::vector<SnapshotBlock> blocks;
    for (const auto& ref : field.Blocks()) {
        const BaseBlock* block = ref.Get();
        if (!block) continue;
        const glm::vec3 p = block->GetTransform().Position();
        blocks.push_back({p.x, p.z, block->Type() == Levels::Objects::BlockType::Hard, block->Hp(),
                          block->IsDead(), block == current});
    }
    return Snapshot(blocks, field.DistanceBetweenNearestBlocks());
}

std::optional<Levels::LevelGrid> HintGiver::Snapshot(const std::vector<SnapshotBlock>& blocks, float pitch) {
    if (pitch <= 0.0f) pitch = 1.0f;
    struct Placed {
        int col, row;
        const SnapshotBlock* block;
    };
    std::vector<Placed> placed;
    float originX = 0.0f, originZ = 0.0f;
    int minCol = 0, minRow = 0;
    for (const SnapshotBlock& block : blocks) {
        if (block.dead) continue;
        if (placed.empty()) originX = block.x, originZ = block.z;
        // Whole grid steps from the first block: wherever the field stands, the rounding is exact.
        const int col = static_cast<int>(std::lround((block.x - originX) / pitch));
        const int row = static_cast<int>(std::lround((originZ - block.z) / pitch));
        minCol = placed.empty() ? col : std::min(minCol, col);
        minRow = placed.empty() ? row : std::min(minRow, row);
        placed.push_back({col, row, &block});
    }
    Levels::LevelGrid grid;
    std::map<std::pair<int, int>, bool> taken;
    for (const Placed& p : placed) {
        Levels::LevelCell cell;
        cell.col = p.col - minCol;
        cell.row = p.row - minRow;
        if (cell.col >= Levels::LevelGrid::MAX_SIDE || cell.row >= Levels::LevelGrid::MAX_SIDE)
            return std::nullopt;
        if (!taken.emplace(std::pair{cell.col, cell.row}, true).second) continue;
        cell.type = p.block->hard ? Levels::LevelCellType::Hard : Levels::LevelCellType::Base;
        cell.hp = std::clamp(p.block->hp, 1, 9);
        cell.isStart = p.block->current;
        if (cell.isStart) grid.startIndex = static_cast<int>(grid.cells.size());
        grid.width = std::max(grid.width, cell.col + 1);
        grid.height = std::max(grid.height, cell.row + 1);
        grid.cells.push_back(cell);
    }
    if (grid.startIndex < 0) return std::nullopt;
    return grid;
}

void HintGiver::OnStart() {
    _held = Records::HintsRecord::Held(Platform::PreferenceStore::Current());
    Build();
    GameEvents::LevelLoaded.Subscribe(Platform::EventKey(this), [this] { OnLevelLoaded(); });
    _subscribed = true;
    _routine = Platform::StartRoutine(*this, FrameRoutine());
}

void HintGiver::OnDestroy() {
    if (_subscribed) GameEvents::LevelLoaded.Unsubscribe(Platform::EventKey(this));
    _subscribed = false;
}

void HintGiver::Build() {
    const auto& ui = _game ? _game->Ui() : Platform::Ref<Pellomar::UI::GameUI>();
    auto* panel = ui ? ui->Get<Pellomar::UI::Panels::GameplayPanel>() : nullptr;
    if (!panel) return;
    Platform::SceneObject& hud = panel->GetObject();

    // Bottom right, under the start prompts, where a thumb rests.
    // As large as the HUD's other buttons, opaque like them so no scenery shows through its mark.
    auto& button = Widgets::Element(hud, "HintButton", {1.0f, 0.0f}, {-120.0f, 150.0f}, {162.0f, 162.0f});
    Widgets::Image(button, Widgets::Hex(0x1B1F3BFF), Platform::UiImageShape::Circle);
    auto& press = button.AddComponent<Platform::Button>();
    press.SetPressedScale(0.9f);
    press.OnClick.Subscribe(Platform::EventKey(this), [this] { Ask(); });
    _button = Platform::Ref<Platform::Button>(&press);
    Widgets::Label(button, "Icon", "?", 84.0f, Widgets::Hex(0xFFFFFFFF));
    // Inside the button's circle box, so every part of it takes the touch.
    auto& badge = Widgets::Element(button, "Count", {1.0f, 1.0f}, {-30.0f, -30.0f}, {58.0f, 58.0f});
    Widgets::Image(badge, Widgets::Hex(0xFFC83DFF), Platform::UiImageShape::Circle).SetRaycastTarget(false);
    _count = Platform::Ref<Platform::TextLabel>(
        &Widgets::Label(badge, "Label", "", 36.0f, Widgets::Hex(0x33334DFF)));

    auto& arrow = Widgets::Element(hud, "HintArrow", {0.5f, 0.5f}, {0.0f, 0.0f}, {ARROW_SIZE, ARROW_SIZE});
    auto& arrowImage = Widgets::Image(arrow, {1, 1, 1, 1});
    arrowImage.SetRaycastTarget(false);
    _arrow = Platform::Ref<Platform::UiImage>(&arrowImage);
    arrow.SetActive(false);

    // Over the blocks-to-go counter, which it hides while it is read (a counter showing through would
    // cross its words), and clear of a level's teaching card below it.
    auto& note = Widgets::Element(hud, "HintNote", {0.5f, 0.0f}, {0.0f, NOTE_Y}, {900.0f, 280.0f});
    Widgets::Image(note, Widgets::Hex(0xFFFFFFFF), Platform::UiImageShape::RoundedRect, 48.0f);
    auto& text = Widgets::Element(note, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, {860.0f, 70.0f});
    auto& noteLabel = Widgets::Label(text, "Label", "", 44.0f, Widgets::Hex(0x33334DFF));
    // Longer languages take a second line instead of a smaller one.
    noteLabel.SetWrap(true);
    noteLabel.SetAutoSize(true);
    noteLabel.SetFontSizeRange(32.0f, 44.0f);
    _noteText = Platform::Ref<Platform::TextLabel>(&noteLabel);
    auto& restart =
        Widgets::Element(note, "HintRestartButton", {0.5f, 0.5f}, {0.0f, -40.0f}, {420.0f, 162.0f});
    Widgets::Image(restart, Widgets::Hex(0x4C6FFFFF), Platform::UiImageShape::RoundedRect, 34.0f);
    auto& restartPress = restart.AddComponent<Platform::Button>();
    restartPress.OnClick.Subscribe(Platform::EventKey(this), [this] {
        if (_note) _note->SetActive(false);
        if (_game)
            _game->OnPressedRestart();
        else
            Platform::Log::ErrorOnce("HintGiver: no Game injected; its restart does nothing");
    });
    Widgets::Label(restart, "Label", "", 40.0f, Widgets::Hex(0xFFFFFFFF)).SetTextKey("button.restart");
    _noteRestart = Platform::Ref<Platform::SceneObject>(&restart);
    _note = Platform::Ref<Platform::SceneObject>(&note);
    note.SetActive(false);
    RefreshButton();
}

void HintGiver::RefreshButton() {
    _countGeneration = Platform::Localisation::Current().Generation();
    if (_count)
        _count->SetText(Platform::FormatInteger(Platform::Localisation::Current().Language().Code, _held));
}

void HintGiver::Grant(int hints) {
    const int before = _held;
    _held = std::clamp(_held + hints, 0, Records::HintsRecord::MAX);
    if (_held != before) Records::HintsRecord::SetHeld(Platform::PreferenceStore::Current(), _held);
    RefreshButton();
}

void HintGiver::OnLevelLoaded() {
    _usedThisLevel = 0;
    _askWhenReady = false;
    _outcome = Outcome::None;
    _lastMove.reset();
    HideArrow();
    if (_note) _note->SetActive(false);
}

bool HintGiver::IsArrowShown() const { return _arrow && _arrow->GetObject().ActiveSelf(); }

void HintGiver::HideArrow() {
    if (_arrow) _arrow->GetObject().SetActive(false);
    _movesAtHint = -1;
}

void HintGiver::ShowNote(const std::string& key, bool offerRestart) {
    if (!_note) return;
    _movesAtNote = _fieldMover ? _fieldMover->Moves() : 0;
    if (_noteText) {
        // Keyed, so an open note follows a change of language.
        _noteText->SetTextKey(key);
        // Above the restart button when it is offered, else the note's whole height.
        if (auto* rect = _noteText->GetObject()
                             .GetTransform()
                             .Parent()
                             ->GetObject()
                             .GetComponent<Platform::RectTransform>()) {
            rect->SetAnchoredPosition({0.0f, offerRestart ? 88.0f : 0.0f});
            rect->SetSizeDelta({860.0f, offerRestart ? 96.0f : 240.0f});
        }
    }
    if (_noteRestart) _noteRestart->SetActive(offerRestart);
    _note->SetActive(true);
    PlaceNote();
}

void HintGiver::PlaceNote() {
    auto* rect = _note ? _note->GetComponent<Platform::RectTransform>() : nullptr;
    if (!rect || !_note->ActiveSelf()) return;
    rect->SetAnchoredPosition({0.0f, NOTE_Y});
    // The start prompts stand at the foot of the screen over the HUD, and the tutorial's swipe prompt
    // stays all through the first level: a note under it could not be read, so it goes just above.
    const auto& ui = _game ? _game->Ui() : Platform::Ref<Pellomar::UI::GameUI>();
    auto* tutorial = ui ? ui->Get<Pellomar::UI::Panels::TutorialPanel>() : nullptr;
    const auto promptTop = tutorial ? tutorial->PromptTop() : std::nullopt;
    if (!promptTop) return;
    const Platform::UiRect r = rect->ScreenRect();
    if (r.Height <= 0.0f || rect->SizeDelta().y <= 0.0f) return;
    const float scale = r.Height / rect->SizeDelta().y;  // screen pixels per canvas unit
    const float lift = (*promptTop - r.Y) / scale + NOTE_GAP;
    if (lift > 0.0f) rect->SetAnchoredPosition({0.0f, NOTE_Y + lift});
}

HintGiver::Outcome HintGiver::Ask() {
    Game* game = _game.Get();
    Objects::FieldMover* mover = _fieldMover.Get();
    if (!game || !mover || !(game->IsPlaying() || game->State() == GameState::WaitingForStart))
        return Outcome::None;
    // Mid-slide the blocks are still losing their hit points: the field is read once it stands still.
    // The same tap may have started the level too; the hint is then given as soon as the character
    // stands ready.
    if (game->IsPlaying() && mover->State() != Objects::FieldMoverState::WaitingForUserInput) {
        _askWhenReady = true;
        return Outcome::None;
    }
    _askWhenReady = false;
    Levels::Level* level = game->CurrentLevel();
    Field* field = level && level->Stage() ? level->Stage()->Field() : nullptr;
    if (!field) return Outcome::None;
    if (_held <= 0) {
        ShowNote("hint.none_left", false);
        return _outcome = Outcome::NoneHeld;
    }
    const auto grid = Snapshot(*field, mover->CurrentBlock());
    if (!grid) return Outcome::None;
    Levels::SolverOptions options;
    options.maxStates = MAX_STATES;
    const auto solved = Levels::SolveLevel(*grid, options);
    if (solved.status == Levels::SolveStatus::GaveUp) {
        ShowNote("hint.too_many", false);
        return _outcome = Outcome::TooBig;
    }
    if (solved.status == Levels::SolveStatus::Unsolvable) {
        _lastMove.reset();
        HideArrow();
        ShowNote("hint.no_way", true);
        _outcome = Outcome::NoWin;
        ReportUse();
        return _outcome;
    }
    if (solved.moves.empty()) return Outcome::None;
    _lastMove = solved.moves.front();
    --_held;
    ++_usedThisLevel;
    Records::HintsRecord::SetHeld(Platform::PreferenceStore::Current(), _held);
    RefreshButton();
    if (_note) _note->SetActive(false);
    if (_arrow) {
        _arrow->SetTexture(Pellomar::UI::ArrowPicture(static_cast<Objects::Direction>(*_lastMove)));
        _arrow->GetObject().SetActive(true);
    }
    _movesAtHint = mover->Moves();
    PlaceArrow();
    _outcome = Outcome::Move;
    ReportUse();
    return _outcome;
}

void HintGiver::ReportUse() {
    const Game* game = _game.Get();
    auto* stars = GetObject().GetComponent<StarsKeeper>();
    Platform::AnalyticsParams params{
        {"level_number", Platform::AnalyticsValue(game ? game->LevelIndex() + 1 : 0)},
        {"level_file", Platform::AnalyticsValue(stars ? stars->LevelFile() : std::string())},
        {"mode", Platform::AnalyticsValue(game ? PlayModeKeeper::ModeNameOf(*game) : "ordered")},
        {"hints_left", Platform::AnalyticsValue(_held)},
        // null when no move can win from the field as it stands.
        {"move", _lastMove ? Platform::AnalyticsValue(std::string(1, Levels::MoveToken(*_lastMove)))
                           : Platform::AnalyticsValue(nullptr)}};
    auto& client = Platform::AnalyticsClient::Current();
    client.Report("hint_used", std::move(params));
    client.SendBuffered();
}

void HintGiver::PlaceArrow() {
    if (!IsArrowShown() || !_lastMove) return;
    const Game* game = _game.Get();
    const Characters::Character* character = game ? game->Character() : nullptr;
    Platform::RenderCamera* camera = Platform::RenderCamera::Main();
    if (!character || !camera) return;
    const glm::vec3 p = camera->WorldToScreenPoint(character->GetTransform().Position());
    if (p.z <= 0.0f) return;
    const float scale = static_cast<float>(Platform::Screen::Height()) / 1920.0f;
    glm::vec2 step(0.0f);
    switch (*_lastMove) {
        case Levels::SolverMove::Left:
            step = {-1.0f, 0.0f};
            break;
        case Levels::SolverMove::Right:
            step = {1.0f, 0.0f};
            break;
        case Levels::SolverMove::Top:
            step = {0.0f, 1.0f};
            break;
        case Levels::SolverMove::Bottom:
            step = {0.0f, -1.0f};
            break;
    }
    // The camera counts pixels from the top-left; canvases from the bottom-left.
    const glm::vec2 at = Platform::Screen::FromTopLeft({p.x, p.y}) + step * ARROW_OFFSET * scale;
    _arrow->GetTransform().SetPosition({at.x, at.y, 0.0f});
}

Platform::Routine HintGiver::FrameRoutine() {
    for (;;) {
        // The arrow goes with the move it showed (or any other).
        if (_movesAtHint >= 0 && _fieldMover && _fieldMover->Moves() != _movesAtHint) HideArrow();
        // A note goes with the next move too (the restart it offers is on the HUD as well).
        if (_note && _note->ActiveSelf() && _fieldMover && _fieldMover->Moves() != _movesAtNote)
            _note->SetActive(false);
        if (_game && !(_game->IsPlaying() || _game->State() == GameState::WaitingForStart)) {
            HideArrow();
            if (_note) _note->SetActive(false);
        }
        if (_askWhenReady && _game && _fieldMover) {
            if (!_game->IsPlaying())
                _askWhenReady = false;
            else if (_fieldMover->State() == Objects::FieldMoverState::WaitingForUserInput)
                Ask();
        }
        // The count is drawn in the digits of the language shown, which may change while it stands.
        if (_countGeneration != Platform::Localisation::Current().Generation()) RefreshButton();
        PlaceArrow();
        // A prompt may come or go while the note stands.
        PlaceNote();
        co_await Platform::NextFrame{};
    }
}

}  // namespace Vantrel
