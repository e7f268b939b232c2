/*
 * Watches the level on the field once a frame and shows a card when that level is the first in the
 * ordered run to contain some mechanic. Tick works out the first levels, picks the lines for the
 * current one and passes them to ShowCard; it also rereads them after a language change and clears
 * them after the first move. The first-level table is cached for each storage and grows only when
 * a later level is played. Swipes take a separate path: on the first-level tutorial, one that
 * starts no move leads to a nudge.
 */
#include "game/TeachingCards.h"

#include <glm/gtc/quaternion.hpp>

#include "core/FieldMoverState.h"
#include "field/Character.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "input/GameInput.h"
#include "input/Tutorial.h"
#include "levels/GameSave.h"
#include "levels/LevelConfig.h"
#include "levels/LevelGrid.h"
#include "levels/LevelsStorage.h"
#include "platform/animation/ReducedMotion.h"
#include "platform/locale/Localisation.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ui/GamePanels.h"
#include "presentation/ui/GameUI.h"
#include "presentation/ui/TutorialPanel.h"

namespace Vantrel {

PLATFORM_COMPONENT(TeachingCards);

using Levels::Storage::LevelConfig;
using Pellomar::UI::Panels::TeachPanel;

void TeachingCards::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
    r.Inject(_fieldMover);
    r.Inject(_ui);
}

// The keys are looked up on each call, so calling again after a language change gives the new
// words.
std::string TeachingCards::CardText(Mechanic mechanic) {
    switch (mechanic) {
        case Mechanic::Goal:
            return Platform::Tr("teach.goal");
        case Mechanic::Fall:
            return Platform::Tr("teach.edge");
        case Mechanic::Hard:
            return Platform::Tr("teach.hard");
        case Mechanic::HitPoints:
            return Platform::Tr("teach.hit_points");
        case Mechanic::Holes:
            return Platform::Tr("teach.holes");
        default:
            return "";
    }
}

bool TeachingCards::Shows(const Levels::LevelGrid& grid, Mechanic mechanic) {
    switch (mechanic) {
        case Mechanic::Goal:
        case Mechanic::Fall:
            return true;
        case Mechanic::Hard:
            return grid.HardBlockCount() > 0;
        case Mechanic::HitPoints:
            // Only Base cells count here: a Hard cell with several hit points does not introduce
            // this mechanic.
            for (const auto& cell : grid.cells)
                if (cell.type == Levels::LevelCellType::Base && cell.hp >= 2) return true;
            return false;
        case Mechanic::Holes:
            // An empty square with blocks on both sides of it, across or along: inside the field,
            // not at its ragged edge.
            for (int row = 0; row < grid.height; ++row)
                for (int col = 0; col < grid.width; ++col) {
                    if (grid.CellIndexAt(col, row) >= 0) continue;
                    // Walks from the empty square to the grid's edge in one direction and reports
                    // whether it meets a block. With blocks at columns 0 and 3 of a row, the
                    // square at column 1 finds 0 on its left and, passing over the empty 2, 3 on
                    // its right, so it is a hole. A corner with blocks only to its right and below
                    // has neither pair and is not.
                    const auto any = [&](int dc, int dr) {
                        for (int c = col + dc, r = row + dr;
                             c >= 0 && r >= 0 && c < grid.width && r < grid.height; c += dc, r += dr)
                            if (grid.CellIndexAt(c, r) >= 0) return true;
                        return false;
                    };
                    if ((any(-1, 0) && any(1, 0)) || (any(0, -1) && any(0, 1))) return true;
                }
            return false;
        default:
            return false;
    }
}

std::vector<int> TeachingCards::FirstLevels(const std::vector<std::shared_ptr<LevelConfig>>& ordered) {
    return FirstLevels(static_cast<int>(ordered.size()),
                       [&ordered](int i) { return ordered[static_cast<size_t>(i)]; });
}

std::vector<int> TeachingCards::FirstLevels(int count,
                                            const std::function<std::shared_ptr<LevelConfig>(int)>& level) {
    // One slot per mechanic, in enum order, with -1 for not met yet. The unmet counter ends the
    // loop as soon as the last slot is filled, which is what keeps later levels from being asked
    // for.
    std::vector<int> first(static_cast<size_t>(Mechanic::Count), -1);
    int unmet = static_cast<int>(Mechanic::Count);
    for (int i = 0; i < count && unmet > 0; ++i) {
        const auto config = level(i);
        // A level that cannot be read teaches nothing, but it still uses up its index, so the
        // results stay positions in the ordered run.
        if (!config || !config->Grid()) continue;
        for (int m = 0; m < static_cast<int>(Mechanic::Count); ++m) {
            if (first[m] >= 0) continue;
            // Nothing falls on the tutorial level: falling is first met on the level after it.
            if (static_cast<Mechanic>(m) == Mechanic::Fall && i == 0) continue;
            if (Shows(*config->Grid(), static_cast<Mechanic>(m))) {
                // Only the earliest level is kept. If level 0 shows just the goal and level 4
                // brings the first Hard block, the result starts 0, 1, 4: falling lands on level 1
                // whatever its grid holds, provided it has one.
                first[m] = i;
                --unmet;
            }
        }
    }
    return first;
}

// One level can teach several mechanics, and their lines come out in enum order. The negative
// index must be refused first, because untaught mechanics also hold -1 and would all match it.
std::vector<std::string> TeachingCards::LinesFor(const std::vector<int>& firstLevels, int index) {
    std::vector<std::string> lines;
    if (index < 0) return lines;
    for (size_t m = 0; m < firstLevels.size(); ++m)
        if (firstLevels[m] == index) lines.emplace_back(CardText(static_cast<Mechanic>(m)));
    return lines;
}

void TeachingCards::OnStart() {
    Objects::GameInput::OnSwipe.Subscribe(Platform::EventKey(this),
                                          [this](Objects::Direction) { OnSwipe(); });
    _subscribed = true;
    _routine = Platform::StartRoutine(*this, FrameRoutine());
}

void TeachingCards::OnDestroy() {
    if (_subscribed) Objects::GameInput::OnSwipe.Unsubscribe(Platform::EventKey(this));
    _subscribed = false;
}

Platform::Routine TeachingCards::FrameRoutine() {
    for (;;) {
        Tick();
        co_await Platform::NextFrame{};
    }
}

void TeachingCards::Tick() {
    Game* game = _game.Get();
    Levels::Level* level = game ? game->CurrentLevel() : nullptr;
    // The address alone tells a new level from the old one; _level is compared and never
    // dereferenced. The block below therefore runs once per change, not once per frame.
    if (level != _level) {
        _level = level;
        std::vector<std::string> lines;
        auto storage = Levels::Storage::LevelsStorage::Instance();
        LevelConfig* config = game ? game->CurrentLevelConfig() : nullptr;
        if (level && storage && config) {
            // Only the ordered run teaches; a random level later meets nothing new.
            const int number = game->Save() ? game->Save()->Level() : -1;
            if (storage->OrderedLevel(number).get() == config) {
                // What a level teaches depends on the levels up to it alone, so a start reads no
                // level past the one played.
                if (_orderedOf != storage.get() || _firstLevelsUpTo < number) {
                    // The count is number + 1 so that the level being played is included. A table
                    // built up to level 6 also serves a return to level 3: entries for later
                    // levels simply do not match its index.
                    _firstLevels =
                        FirstLevels(number + 1, [&storage](int i) { return storage->OrderedLevel(i); });
                    _orderedOf = storage.get();
                    _firstLevelsUpTo = number;
                }
                lines = LinesFor(_firstLevels, number);
            }
            _index = number;
        }
        // Called with no lines too, so a level that teaches nothing closes the card left by the
        // one before.
        ShowCard(lines);
    }
    // A change of language while the card stands (the settings, or a catalogue that arrived) reads
    // its lines again.
    if (!_lines.empty() && _linesGeneration != Platform::Localisation::Current().Generation()) {
        // The cached table and index are enough to rebuild the words, so a language change reads
        // no level.
        _lines = LinesFor(_firstLevels, _index);
        SetCardText();
    }
    if (!level || !_fieldMover) return;
    // The card goes with the first move; a swipe that did nothing leaves it to be read.
    if (!_lines.empty() && _fieldMover->Moves() > 0) ShowCard({});
}

void TeachingCards::ShowCard(const std::vector<std::string>& lines) {
    // Kept before the panel is looked up, so ShownLines and the checks in Tick work even when
    // there is no panel.
    _lines = lines;
    auto* panel = _ui ? _ui->Get<TeachPanel>() : nullptr;
    if (!panel) return;
    if (lines.empty()) {
        if (panel->IsOpened()) panel->HideAnimated();
        return;
    }
    SetCardText();
    panel->ShowAnimated();
}

void TeachingCards::SetCardText() {
    // Noted before the panel check. Otherwise, with no panel, Tick would see an old generation and
    // rebuild the lines every frame.
    _linesGeneration = Platform::Localisation::Current().Generation();
    auto* panel = _ui ? _ui->Get<TeachPanel>() : nullptr;
    if (!panel) return;
    std::string text;
    for (const auto& line : _lines) text += (text.empty() ? "" : "\n") + line;
    if (auto* label = panel->GetObject().GetComponentInChildren<Platform::TextLabel>(true))
        label->SetText(text);
}

void TeachingCards::OnSwipe() {
    Game* game = _game.Get();
    auto* tutorial = game ? game->GetObject().GetComponent<Tutorials::Tutorial>() : nullptr;
    // The nudge belongs to the first-level tutorial; on other levels a swipe that does nothing
    // gets no answer.
    if (!game || !tutorial || tutorial->Type() != Tutorials::TutorialType::FirstLevel) return;
    if (!game->IsPlaying() || !_fieldMover) return;
    // The mover has already handled this swipe: one that started no move did nothing.
    if (_fieldMover->State() == Objects::FieldMoverState::WaitingForUserInput) Nudge();
}

void TeachingCards::Nudge() {
    // Counted before the reduced-motion check, so Nudges includes those that moved nothing on
    // screen.
    ++_nudges;
    if (Platform::ReducedMotion::On()) return;
    if (_ui)
        if (auto* hint = _ui->Get<Pellomar::UI::Panels::TutorialPanel>())
            if (auto* swipe = hint->GetTransform().Find("SwipeRight")) {
                Platform::Tween::KillTweensOf(swipe, false);
                // A swipe during an earlier pulse finds the hint enlarged; starting again from 1
                // keeps the pulses from adding up.
                swipe->SetLocalScale(glm::vec3(1.0f));
                // Four yoyo loops go out, back, out and back, so the even count ends the pulse at
                // its starting size.
                Platform::Tween::Scale(*swipe, glm::vec3(1.18f, 1.18f, 1.0f), 0.12f)
                    .SetLoops(4, Platform::LoopType::Yoyo)
                    .SetUpdateUnscaled(true);
            }
    if (Characters::Character* character = _game ? _game->Character() : nullptr) {
        Platform::Transform& t = character->GetTransform();
        Platform::Tween::KillTweensOf(&t, false);
        const glm::quat rest = t.LocalRotation();
        // Multiplying on the right tilts the character about its own z axis, whichever way it is
        // facing.
        const glm::quat tilt = rest * glm::angleAxis(glm::radians(12.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        Platform::Tween::LocalRotate(t, tilt, 0.08f)
            .SetLoops(4, Platform::LoopType::Yoyo)
            .OnComplete([ref = Platform::Ref<Platform::Transform>(&t), rest] {
                if (auto* tr = ref.Get()) tr->SetLocalRotation(rest);
            });
    }
}

}  // namespace Vantrel
