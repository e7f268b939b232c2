/*
 * Runs play as a state machine driven by events, tween completions and a check on each update.
 * Loading a level puts the character on the start block and holds the state at AddNewCharacter
 * until the drop ends. From then on a swipe towards another block picks a target, starts a move
 * tween and keeps the state at CharacterMoving until the tween calls back. Contact exits damage
 * blocks, and the number of alive blocks, read on landing and while waiting, decides the win.
 * _state is the shared gate: a swipe is acted on only in WaitingForUserInput.
 */
#include "field/FieldMover.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/GameContext.h"
#include "core/GameEvents.h"
#include "core/config/GameConfig.h"
#include "field/BaseBlock.h"
#include "field/Character.h"
#include "field/CharacterCollider.h"
#include "field/Combo.h"
#include "field/Field.h"
#include "field/GameScores.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"

#include "input/FingerSwipeWithoutFingerUpWaiting.h"
#include "input/GameInput.h"
#include "input/Tutorial.h"
#include "presentation/cameras/GameCameras.h"
#include "presentation/feedback/GameSound.h"

namespace Vantrel::Objects {

using Characters::Character;
using Characters::CharacterCollider;
using Levels::Objects::BaseBlock;

void FieldMover::Reflect(Platform::Reflector& r) {
    BaseGameObject::Reflect(r);
    r.Inject(_input);
    r.Inject(_cameras);
    r.Inject(_scores);
    r.Inject(_sounds);
    r.Inject(_tutorial);
}

// The four subscriptions are bound to this object, so OnBeforeBehaviourDestroy has to remove the
// same four; one added here needs its match there.
void FieldMover::Init() {
    BaseGameObject::Init();
    GameInput::OnSwipe.Subscribe(this, &FieldMover::OnSwipe);
    GameEvents::LevelReset.Subscribe(this, &FieldMover::OnLevelReset);
    CharacterCollider::OnBlockTriggerEntered.Subscribe(this, &FieldMover::OnBlockTriggerEnter);
    CharacterCollider::OnBlockTriggerExit.Subscribe(this, &FieldMover::OnBlockTriggerExit);
    if (_gameConfig) _movementConfig = _gameConfig->CharacterFieldMovementConfig;
    // OnSwipe dereferences the config without a null check, so a default one stands in when there
    // is no game config or it carries none.
    if (!_movementConfig) _movementConfig = std::make_shared<::Configs::CharacterFieldMovementConfig>();
}

// _moves restarts with each level, while _acceptedSwipes keeps counting. SetCharacterToStartBlock
// reads _field and _character, so it has to come after both are fetched.
void FieldMover::OnLevelLoaded() {
    BaseGameObject::OnLevelLoaded();
    _character = Platform::Ref<Character>(_game ? _game->Character() : nullptr);
    Levels::Level* level = _game ? _game->CurrentLevel() : nullptr;
    Levels::Stage* stage = level ? level->Stage() : nullptr;
    _field = Platform::Ref<Levels::Objects::Field>(stage ? stage->Field() : nullptr);
    _state = FieldMoverState::AddNewCharacter;
    _moves = 0;
    SetCharacterToStartBlock();
}

void FieldMover::SetCharacterToStartBlock() {
    BaseBlock* start = _field ? _field->StartBlock() : nullptr;
    _currentBlock = _targetBlock = Platform::Ref<BaseBlock>(start);
    // Without a character or a start block no drop begins, so the state stays AddNewCharacter and
    // OnSwipe ignores input.
    if (!_character || !start) return;
    Character& character = *_character;
    Platform::Transform& t = character.GetTransform();
    character.SetClothActiveStatus(false);
    t.SetParent(&_field->GetTransform(), true);
    t.SetLocalScale(glm::vec3(1.0f));
    character.SetClothActiveStatus(true);
    // Half the height is added, so a character 1.8 high gets its origin 0.9 above the block's
    // position. OnSwipe uses the same offset for its destinations, which keeps moves between
    // blocks of equal height level.
    const glm::vec3 standing = start->Position() + glm::vec3(0.0f, character.Size().y * 0.5f, 0.0f);
    t.SetPosition(standing);
    // Only the look drops in: the character itself stands on the start block at once, so the contact
    // sweep never sees a vertical travel (a box turned on its side would graze the neighbours).
    Platform::Transform* visual = character.VisualRoot ? character.VisualRoot.Get() : &t;
    // The rest value must match the tween chosen below: a world position for the character's own
    // transform, a local zero for VisualRoot.
    const glm::vec3 rest = visual == &t ? standing : glm::vec3(0.0f);
    // A drop still running from an earlier call would go on writing to the same transform and
    // compete with the new one.
    Platform::Tween::KillTweensOf(visual);
    if (visual == &t)
        t.SetPosition(standing + glm::vec3(0.0f, DROP_HEIGHT, 0.0f));
    else
        visual->SetLocalPosition(rest + glm::vec3(0.0f, DROP_HEIGHT, 0.0f));
    // The tween dies with the character's transform, so a reset mid-drop never completes it.
    (visual == &t ? Platform::Tween::Move(t, rest, DROP_DURATION)
                  : Platform::Tween::LocalMove(*visual, rest, DROP_DURATION))
        .SetEase(Platform::Ease::OutBounce)
        .OnComplete([this] { _state = FieldMoverState::WaitingForUserInput; });
}

bool FieldMover::IsFirstLevelTutorial() const {
    return _tutorial && _tutorial->Type() == Tutorials::TutorialType::FirstLevel;
}

bool FieldMover::IsFirstSwipeAfterFingerDown() const {
    return FingerSwipeWithoutFingerUpWaiting::IsFirstSwipeAfterFingerDown();
}

Scores::Combo* FieldMover::CurrentCombo() const { return _scores ? _scores->Combo() : nullptr; }

void FieldMover::OnSwipe(Direction dir) {
    if (_state != FieldMoverState::WaitingForUserInput) return;
    if (!_field || !_character || !_currentBlock) return;
    ++_acceptedSwipes;
    _state = FieldMoverState::CharacterMoving;
    _targetBlock = Platform::Ref<BaseBlock>(_field->GetLatestFreeBlockInDirection(_currentBlock.Get(), dir));
    // A blocked swipe still goes through the zero-length move below, but input opens again at once
    // and _moves is not raised.
    if (_targetBlock == _currentBlock) _state = FieldMoverState::WaitingForUserInput;
    if (!_targetBlock) {
        // No target means the way leads off the field. That is fatal only outside the first-level
        // tutorial and for the first swipe after the finger went down; otherwise the swipe is
        // dropped and the character stays where it is.
        if (!IsFirstLevelTutorial() && IsFirstSwipeAfterFingerDown()) {
            _state = FieldMoverState::CharacterDied;
            ++_moves;  // the fall is a move too: a lost level reports the swipes that led there
            _character->Die(dir);
            if (_game)
                _game->OnLevelFailed();
            else
                Platform::Log::ErrorOnce("FieldMover: no Game injected; a fall is not reported");
        } else {
            _state = FieldMoverState::WaitingForUserInput;
        }
        return;
    }
    if (_targetBlock != _currentBlock) ++_moves;

    Character& character = *_character;
    Platform::Transform& t = character.GetTransform();
    Scores::Combo* combo = CurrentCombo();
    // Read before AddComboLevel below, so a move runs at the speed earned by earlier swipes and
    // its own level can only tell on a later one.
    const float multiplier = combo ? combo->GetCharacterSpeedMultiplier() : 1.0f;
    const glm::vec3 destination = _targetBlock->Position() + glm::vec3(0.0f, character.Size().y * 0.5f, 0.0f);
    const float distance = glm::length(destination - t.Position());
    const float speed = _movementConfig->Speed * multiplier;
    // The speed is fixed, not the time: with Speed 10, a multiplier of 1.5 and a distance of 6,
    // the move lasts 6 / 15 = 0.4. A speed of zero or less gives an instant move instead of a
    // division by zero or a negative time.
    const float duration = speed > 0.0f ? distance / speed : 0.0f;

    if (character.VisualRoot)
        character.VisualRoot->SetLocalEulerAngles(glm::vec3(_movementConfig->ForwardSideLift, 0.0f, 0.0f));
    const glm::vec3 here = t.Position();
    // Height is left out, so a target on another level turns the character without tilting it.
    const glm::vec3 facing(destination.x - here.x, 0.0f, destination.z - here.z);
    // A zero-length move keeps the facing it had (SetForward ignores a zero vector).
    t.SetForward(facing);

    Platform::Tween::Move(t, destination, duration).SetEase(_movementConfig->MovementEase).OnComplete([this] {
        OnMoveCompleted();
    });

    if (combo) combo->AddComboLevel();
    if (IsFirstLevelTutorial()) _tutorial->Hide();
}

// _currentBlock takes over the target only here, so during a move CurrentBlock() still names the
// block the character set out from. The identity rotation undoes the lift OnSwipe gave the visual.
void FieldMover::OnMoveCompleted() {
    _currentBlock = _targetBlock;
    if (_character && _character->VisualRoot)
        _character->VisualRoot->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (_field && _field->AliveBlocks().size() < 2) {
        SetLevelWin();
    } else {
        _state = FieldMoverState::WaitingForUserInput;
        // Only a landing that leaves play open starts the timer; a winning one does not.
        if (auto* combo = CurrentCombo()) combo->StartComboTimer();
    }
}

void FieldMover::OnBlockTriggerExit(Character* character, BaseBlock* block) {
    // The target is spared because the character is heading for it or standing on it. On a move
    // from A over B to C, exits from A and B cost one point each and an exit from C costs nothing.
    if (!block || character != _character.Get() || block == _targetBlock.Get()) return;
    // Waiting counts as well as moving, because an exit may arrive after the landing has already
    // changed the state. After a fall, a win or a reset nothing is damaged.
    if (_state == FieldMoverState::WaitingForUserInput || _state == FieldMoverState::CharacterMoving)
        block->AddDamage(1);
}

void FieldMover::OnBlockTriggerEnter(Character*, BaseBlock*) {}

void FieldMover::OnUpdate() {
    BaseGameObject::OnUpdate();
    CheckWin();
}

// Catches a count that falls below two while the mover waits, which OnMoveCompleted has no chance
// to see. SetLevelWin leaves WaitingForUserInput, so the same win is not declared again on the
// next update.
void FieldMover::CheckWin() {
    // A field that is already clear when the character lands (a level of one block) waits for the tap:
    // the game takes a win only while playing, and the mover must not settle on one it ignored.
    if (_game && _game->State() != GameState::Playing) return;
    if (_state == FieldMoverState::WaitingForUserInput && _field && _field->AliveBlocks().size() < 2)
        SetLevelWin();
}

void FieldMover::SetLevelWin() {
    if (_game)
        _game->OnLevelCleared();
    else
        Platform::Log::ErrorOnce("FieldMover: no Game injected; a cleared field is not reported");
    _state = FieldMoverState::Win;
    if (_character) _character->SetWinState();
    if (_cameras) {
        _cameras->StartWiggle();
        if (_character) _cameras->SetWinCameraTargetPos(_character->Position());
    } else {
        Platform::Log::ErrorOnce("FieldMover: no GameCameras injected; a win has no camera move");
    }
    if (_sounds)
        _sounds->PlayWin();
    else
        Platform::Log::ErrorOnce("FieldMover: no GameSound injected; a win is silent");
}

void FieldMover::OnLevelReset() { _state = FieldMoverState::Reset; }

void FieldMover::OnBeforeBehaviourDestroy() {
    GameInput::OnSwipe.Unsubscribe(this, &FieldMover::OnSwipe);
    GameEvents::LevelReset.Unsubscribe(this, &FieldMover::OnLevelReset);
    CharacterCollider::OnBlockTriggerEntered.Unsubscribe(this, &FieldMover::OnBlockTriggerEnter);
    CharacterCollider::OnBlockTriggerExit.Unsubscribe(this, &FieldMover::OnBlockTriggerExit);
    RemoveMainGameEventsListeners();
    BaseGameObject::OnBeforeBehaviourDestroy();
}

PLATFORM_COMPONENT(FieldMover);

}  // namespace Vantrel::Objects
