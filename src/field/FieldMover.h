// The rules of play on the current level: drops the character onto the start block, turns swipes into
// moves to the block the field's search returns, damages every block the character leaves, makes the
// character fall off the field, and declares the win. Holds references only; Game owns the level.
#pragma once
#include <memory>

#include "core/Direction.h"
#include "core/FieldMoverState.h"
#include "core/Fwd.h"
#include "field/FieldTypes.h"
#include "input/SwipeGate.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Objects {

class FieldMover : public SwipeGate {
public:
    // Height above the standing point from which a new character drops.
    static constexpr float DROP_HEIGHT = 3.0f;
    static constexpr float DROP_DURATION = 0.5f;

    void Init() override;
    void OnLevelLoaded() override;
    void OnUpdate() override;
    void Reflect(Platform::Reflector& r) override;

    FieldMoverState State() const override { return _state; }

    Levels::Objects::BaseBlock* CurrentBlock() const { return _currentBlock.Get(); }
    Levels::Objects::BaseBlock* TargetBlock() const { return _targetBlock.Get(); }
    // Swipes that reached the mover while it waited for input (the headless driver reports them).
    int AcceptedSwipes() const { return _acceptedSwipes; }
    // Swipes of the current level that moved the character (to another block, or off the field): what
    // the solver's fewest swipes counts, so the figure a player or the studio reads. A swipe blocked at
    // once, one ignored off the field and one fired by a hold after the character stopped add nothing.
    int Moves() const { return _moves; }

protected:
    void OnBeforeBehaviourDestroy() override;

private:
    void SetState(FieldMoverState state) { _state = state; }
    void OnSwipe(Direction dir);
    void OnBlockTriggerEnter(Characters::Character* character, Levels::Objects::BaseBlock* block);
    void OnBlockTriggerExit(Characters::Character* character, Levels::Objects::BaseBlock* block);
    void OnLevelReset();
    void OnMoveCompleted();
    bool IsFirstSwipeAfterFingerDown() const;
    void CheckWin();
    void SetLevelWin();
    void SetCharacterToStartBlock();
    Scores::Combo* CurrentCombo() const;
    bool IsFirstLevelTutorial() const;

    Platform::Ref<GameInput> _input;
    Platform::Ref<Cameras::GameCameras> _cameras;
    Platform::Ref<Scores::GameScores> _scores;
    Platform::Ref<Sounds::GameSound> _sounds;
    Platform::Ref<Tutorials::Tutorial> _tutorial;
    Platform::Ref<Characters::Character> _character;
    Platform::Ref<Levels::Objects::Field> _field;
    Platform::Ref<Levels::Objects::BaseBlock> _currentBlock;
    Platform::Ref<Levels::Objects::BaseBlock> _targetBlock;
    std::shared_ptr<::Configs::CharacterFieldMovementConfig> _movementConfig;
    FieldMoverState _state = FieldMoverState::Reset;
    int _acceptedSwipes = 0;
    int _moves = 0;
};

}  // namespace Vantrel::Objects
