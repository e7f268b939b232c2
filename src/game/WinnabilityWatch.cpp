/*
 * Tells the player when the position on the field can no longer be won. Each time the field
 * settles, Tick compares a signature of it with the last one searched; if they differ, it hides
 * the card, builds a grid model of the live blocks and starts a new search. The search advances by
 * a short time slice per frame, and an unwinnable verdict during play shows the card. A search
 * begun before the first move also supplies the fewest swipes for the level.
 */
#include "game/WinnabilityWatch.h"

#include <chrono>
#include <cmath>
#include <map>

#include "field/BaseBlock.h"
#include "field/Field.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel {

PLATFORM_COMPONENT(WinnabilityWatch);

using Levels::Objects::BaseBlock;
using Levels::Objects::Field;
using Pellomar::UI::Panels::NoWayPanel;

void WinnabilityWatch::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
    r.Inject(_fieldMover);
    r.Inject(_ui);
}

void WinnabilityWatch::OnStart() {
    if (_ui)
        _ui->GetObject().ForEachInHierarchy([this](Platform::SceneObject& object) {
            if (object.Name() != "TryAgainButton") return;
            if (auto* button = object.GetComponent<Platform::Button>()) {
                // The Ref is tested at click time, so a button that outlives this component does
                // nothing.
                Platform::Ref<WinnabilityWatch> self(this);
                button->OnClick.Subscribe(Platform::EventKey(this), [self] {
                    if (self && self->_game) self->_game->OnPressedRestart();
                });
            }
        });
    _routine = Platform::StartRoutine(*this, FrameRoutine());
}

Platform::Routine WinnabilityWatch::FrameRoutine() {
    for (;;) {
        Tick();
        co_await Platform::NextFrame{};
    }
}

// Rebuilds a level grid from world positions in two passes: the first finds each live block's grid
// step and the smallest column and row, the second shifts them to start at 0. Returns null when
// the field is too large for a grid or the current block is not among the cells.
std::shared_ptr<Levels::FieldModel> WinnabilityWatch::ModelOf(const Field& field, const BaseBlock* current) {
    // The fallback of 1 keeps the divisions below from dividing by zero.
    const float pitch =
        field.DistanceBetweenNearestBlocks() > 0.0f ? field.DistanceBetweenNearestBlocks() : 1.0f;
    Levels::LevelGrid grid;
    std::map<std::pair<int, int>, int> taken;
    int minCol = 0, minRow = 0;
    bool first = true;
    glm::vec3 origin(0.0f);
    struct Placed {
        int col, row;
        const BaseBlock* block;
    };
    std::vector<Placed> placed;
    for (const auto& ref : field.Blocks()) {
        const BaseBlock* block = ref.Get();
        if (!block || block->IsDead()) continue;
        const glm::vec3 p = block->GetTransform().Position();
        if (first) origin = p;
        // Grid steps from the first block, so wherever the field stands the rounding is exact.
        const int col = static_cast<int>(std::lround((p.x - origin.x) / pitch));
        // Rows grow as z falls. With a pitch of 2 and the first block at x 4, z 10, a block at x
        // 8, z 6 lands on column 2, row 2.
        const int row = static_cast<int>(std::lround((origin.z - p.z) / pitch));
        placed.push_back({col, row, block});
        // Blocks to the left of the first one get negative columns: with a minimum of -2, columns
        // -2, 0 and 1 become 0, 2 and 3.
        minCol = first ? col : std::min(minCol, col);
        minRow = first ? row : std::min(minRow, row);
        first = false;
    }
    for (const Placed& p : placed) {
        Levels::LevelCell cell;
        cell.col = p.col - minCol;
        cell.row = p.row - minRow;
        if (cell.col >= Levels::LevelGrid::MAX_SIDE || cell.row >= Levels::LevelGrid::MAX_SIDE)
            return nullptr;
        // When two blocks round to the same square, the first in field order keeps it.
        if (!taken.emplace(std::pair{cell.col, cell.row}, 0).second) continue;
        cell.type = p.block->Type() == Levels::Objects::BlockType::Hard ? Levels::LevelCellType::Hard
                                                                        : Levels::LevelCellType::Base;
        cell.hp = std::clamp(p.block->Hp(), 1, 9);
        cell.isStart = p.block == current;
        if (cell.isStart) grid.startIndex = static_cast<int>(grid.cells.size());
        grid.width = std::max(grid.width, cell.col + 1);
        grid.height = std::max(grid.height, cell.row + 1);
        grid.cells.push_back(cell);
    }
    if (grid.startIndex < 0) return nullptr;
    return std::make_shared<Levels::FieldModel>(grid);
}

void WinnabilityWatch::Tick() {
    // A decided search's buffers go back a little each frame.
    if (!_search.IsRunning()) _search.ReleaseSome();
    Game* game = _game.Get();
    Objects::FieldMover* mover = _fieldMover.Get();
    Levels::Level* level = game ? game->CurrentLevel() : nullptr;
    if (level != _level.Get()) {
        _level = Platform::Ref<Levels::Level>(level);
        // A fresh signature has at least the current block's index, so it cannot equal an empty
        // one and the new level is sure to be searched.
        _signature.clear();
        _search.Stop();
        _fewest = -1;
        _firstSearch = true;
        ShowCard(false);
    }
    if (!level || !mover || !game) return;
    const GameState state = game->State();
    if (state != GameState::WaitingForStart && state != GameState::Playing) {
        _search.Stop();
        return;
    }
    // While a move is under way the blocks are still changing, so the field is not read and the
    // search is not advanced.
    if (mover->State() != Objects::FieldMoverState::WaitingForUserInput) return;
    Field* field = level->Stage() ? level->Stage()->Field() : nullptr;
    BaseBlock* current = mover->CurrentBlock();
    if (!field || !current) return;

    // The field settled: look again whenever it differs from the one searched last.
    std::vector<std::int32_t>& signature = _looked;
    signature.clear();
    int currentIndex = -1;
    for (size_t i = 0; i < field->Blocks().size(); ++i) {
        const BaseBlock* block = field->Blocks()[i].Get();
        // Dead and missing blocks hold their slot as 0, so positions stay comparable. Blocks with
        // 2 and 1 hit points and a dead third, with the character on the second, give 2, 1, 0, 1.
        signature.push_back(block && !block->IsDead() ? block->Hp() : 0);
        if (block == current) currentIndex = static_cast<int>(i);
    }
    signature.push_back(currentIndex);
    if (signature != _signature) {
        // Swapping keeps both buffers for reuse; the local name now refers to the old signature,
        // which is not read again.
        _signature.swap(signature);
        ShowCard(false);
        // Without a model the search is stopped, so a verdict on the previous position cannot be
        // taken for this one.
        auto model = ModelOf(*field, current);
        if (model)
            _search.Start(model, model->InitialState(), MAX_STATES, MAX_BYTES);
        else
            _search.Stop();
        // How far a search gets in a frame's slice depends on the machine; which position it answers
        // for must not.
        _searchFromStart = model && mover->Moves() == 0;
        // Once the player moves before the starting position is decided, _fewest stays -1 until
        // another level is loaded.
        if (!_searchFromStart) _firstSearch = false;
    }
    if (_search.IsRunning()) {
        const auto start = std::chrono::steady_clock::now();
        const auto budget = std::chrono::duration<float>(SLICE_SECONDS);
        // The clock is read after a batch of states, so each frame gets through at least one batch
        // and may overrun the slice by part of one.
        while (_search.Step(STATES_PER_CHECK) == Levels::WinSearch::Status::Running)
            if (std::chrono::steady_clock::now() - start >= budget) return;
    }
    const auto status = _search.GetStatus();
    if (_firstSearch && _searchFromStart && status != Levels::WinSearch::Status::Running &&
        status != Levels::WinSearch::Status::Idle) {
        _firstSearch = false;
        // Taken only from the starting position: a search begun after three swipes would leave
        // those three out.
        if (status == Levels::WinSearch::Status::Winnable) _fewest = _search.FewestSwipes();
    }
    // A verdict reached before play starts waits here and shows the card once the state is
    // Playing.
    if (status == Levels::WinSearch::Status::Unwinnable && state == GameState::Playing) ShowCard(true);
}

bool WinnabilityWatch::IsCardShown() const {
    auto* panel = _ui ? _ui->Get<NoWayPanel>() : nullptr;
    return panel && panel->IsOpened();
}

void WinnabilityWatch::ShowCard(bool shown) {
    auto* panel = _ui ? _ui->Get<NoWayPanel>() : nullptr;
    // Tick asks for the card on every frame the verdict stands; this check keeps the animation
    // from starting again.
    if (!panel || panel->IsOpened() == shown) return;
    if (shown)
        panel->ShowAnimated();
    else
        panel->Hide();
}

}  // namespace Vantrel
