/*
 * Drives the character's figure from start-up to a win pose or a death. Init prepares the child
 * parts, OnLevelLoaded turns contact detection on, and SetupColors dresses the renderers and
 * selects a variant under the colours root. Die picks one of two animations by configuration; both
 * report the loss before they start moving the figure and end by deactivating its object, one from
 * a routine, the other from a tween callback. The stored preset links colouring to death, since
 * the explosion effect is looked up under the same variant index.
 */
#include "field/Character.h"

#include <glm/gtc/quaternion.hpp>
#include <string>

#include "core/GameContext.h"
#include "core/Utils.h"
#include "core/config/GameConfig.h"
#include "field/CharacterCollider.h"
#include "field/CharacterCombo.h"
#include "field/ClothSimulation.h"
#include "field/ComboParticleSystem.h"
#include "field/Field.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/animation/Animator.h"
#include "platform/log/Log.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/render/scene/ParticleSystemRenderer.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

#include "core/GameTime.h"
#include "presentation/cameras/GameCameras.h"
#include "presentation/colours/ColorsPreset.h"
#include "presentation/feedback/GameSound.h"
#include "presentation/ui/GameUI.h"

namespace Vantrel::Characters {

using Vantrel::Objects::Direction;

void Character::Reflect(Platform::Reflector& r) {
    BaseGameObject::Reflect(r);
    r.Inject(_gameTime);
    r.Inject(_ui);
    r.Inject(_cameras);
    r.Inject(_sounds);
    r.Ref("CharacterCollider", _characterCollider);
    r.Field("Size", _size);
    r.Ref("CharacterCombo", _characterCombo);
    r.Refs("BaseColorMeshRenderers", _baseColorMeshRenderers);
    r.Refs("BaseColorSkinnedMeshRenderers", _baseColorSkinnedMeshRenderers);
    r.Refs("BaseColorParticleSystemsRenderers", _baseColorParticleSystemsRenderers);
    r.Ref("Animator", _animator);
    r.Field("DeadFxIndex", _deadFxIndex);
    r.Ref("Cloth", _cloth);
    r.Ref("ColorsRoot", _colorsRoot);
    r.Ref("WinFx", _winFx);
}

// The child search can return this component as well, and calling Init on it would recurse without
// end, hence the test against this. The win effect stays off until SetWinState.
void Character::Init() {
    BaseGameObject::Init();
    // The detector, the combo display and any other level-object part of the template.
    for (auto* part : GetObject().GetComponentsInChildren<BaseGameObject>(false))
        if (part != this) part->Init();
    if (_winFx) _winFx->GetObject().SetActive(false);
    _state = CharacterState::Idle;
}

void Character::OnLevelLoaded() {
    BaseGameObject::OnLevelLoaded();
    if (_characterCollider) _characterCollider->SetDetectionStatus(true);
}

void Character::OnLevelStarted() { BaseGameObject::OnLevelStarted(); }

void Character::OnUpdate() { BaseGameObject::OnUpdate(); }

// Without a configuration the explosion is used. The state turns Dead only after the animation has
// been started, so code that runs inside OnLevelFailed still reads the earlier state.
void Character::Die(Direction dir) {
    auto deathType = _gameConfig ? _gameConfig->CharacterDeathType : CharacterDeathType::Explosion;
    if (deathType != CharacterDeathType::Explosion)
        StartMoveDownDeathAnimation(dir);
    else
        StartExplosionDeathAnimation(dir);
    _state = CharacterState::Dead;
}

// The pitch stays 0 if the game, level, stage or field is absent, so the death still plays but
// without a sideways step.
glm::vec3 Character::SidePoint(Direction dir) {
    float pitch = 0.0f;
    if (_game)
        if (auto* level = _game->CurrentLevel())
            if (auto* stage = level->Stage())
                if (auto* field = stage->Field()) pitch = field->DistanceBetweenNearestBlocks();
    return Tools::Utils::AddValueByDirection(Position(), dir, pitch);
}

void Character::StartExplosionDeathAnimation(Direction dir) {
    ReportFall();
    if (_animator) _animator->SetTrigger("Death");
    auto config = _gameConfig ? _gameConfig->CharacterExplosionDeathConfig : nullptr;
    // A default-constructed configuration stands in for an absent one, so the tween below can read
    // its duration and ease without null checks.
    if (!config) config = std::make_shared<::Configs::CharacterExplosionDeathConfig>();
    Platform::Tween::Move(*transform(), SidePoint(dir), config->SideMoveDuration)
        .SetEase(config->SideMoveEase);
    // The routine's wait runs alongside the side move, not after it: the two durations are
    // independent, and the figure disappears when the wait ends, wherever the move has got to.
    Platform::StartRoutine(*this, ShowDeadFx());
    if (_sounds)
        _sounds->PlayLose();
    else
        Platform::Log::ErrorOnce("Character: no GameSound injected; a fall is silent");
}

void Character::ReportFall() {
    if (_game)
        _game->OnLevelFailed();
    else
        Platform::Log::ErrorOnce("Character: no Game injected; a fall is not reported");
}

// Resumes after the inflate time, then moves the effect out, hides the figure and shakes the
// camera in one go, with no further wait between the steps.
Platform::Routine Character::ShowDeadFx() {
    auto config = _gameConfig ? _gameConfig->CharacterExplosionDeathConfig : nullptr;
    float wait = config ? config->PlayerInflateDuration
                        : ::Configs::CharacterExplosionDeathConfig().PlayerInflateDuration;
    co_await Platform::WaitSeconds(wait);

    int colorsIndex = 0;
    if (_colorsPreset) colorsIndex = _colorsPreset->CharacterColorsIndex;
    // Two lookups in a row: the preset's index picks the variant, then the dead-effect index picks
    // a child of it. With indices 2 and 0 this is the first child of the third variant.
    Platform::Transform* variant = _colorsRoot ? _colorsRoot->Child(colorsIndex) : nullptr;
    Platform::Transform* fx = variant ? variant->Child(_deadFxIndex) : nullptr;
    if (fx) {
        // Under the level the effect outlives the character and dies with the level.
        if (_game && _game->CurrentLevel()) fx->SetParent(&_game->CurrentLevel()->GetTransform(), true);
        fx->GetObject().SetActive(true);
    } else {
        Platform::Log::Error("character '" + GetObject().Name() + "': no death effect at colour variant " +
                             std::to_string(colorsIndex) + ", child " + std::to_string(_deadFxIndex));
    }
    // Must follow the re-parenting above, or the effect would be switched off along with the
    // figure. It also runs when no effect was found, so the figure disappears either way.
    GetObject().SetActive(false);
    if (_cameras)
        _cameras->StartWiggle();
    else
        Platform::Log::ErrorOnce("Character: no GameCameras injected; a fall does not shake the camera");
}

void Character::StartMoveDownDeathAnimation(Direction dir) {
    ReportFall();
    auto config = _gameConfig ? _gameConfig->CharacterDownMovementDeathConfig : nullptr;
    if (!config) config = std::make_shared<::Configs::CharacterDownMovementDeathConfig>();
    // Taken once, before any tween moves the figure, so both legs share a fixed corner. With the
    // side point at (2, 0, 0) and a delta of (0, -5, 0), the figure slides to the first and sinks
    // to (2, -5, 0).
    const glm::vec3 side = SidePoint(dir);
    // The callback fires after both legs, when the object may be gone, so it holds a checked
    // reference instead of this.
    Platform::Ref<Platform::SceneObject> self(&GetObject());
    Platform::Sequence::Create()
        .Append(
            Platform::Tween::Move(*transform(), side, config->SideMoveDuration).SetEase(config->SideMoveEase))
        .Append(
            Platform::Tween::Move(*transform(), side + config->DownPositionDelta, config->DownMoveDuration)
                .SetEase(config->DownMoveEase)
                .OnComplete([self] {
                    if (self) self->SetActive(false);
                }));
}

void Character::SetWinState() {
    _state = CharacterState::Win;
    if (_animator) _animator->SetTrigger("Win");
    if (_winFx) {
        _winFx->GetObject().SetActive(true);
        _winFx->SetForward(glm::vec3(0.0f, 0.0f, 1.0f));
    }
}

void Character::SetClothActiveStatus(bool isActive) {
    if (_cloth) _cloth->SetEnabled(isActive);
}

// A null preset is remembered but leaves the present materials and variant alone. A preset with no
// character materials does go on, and gives the renderers an empty one.
void Character::SetupColors(const std::shared_ptr<Vantrel::Objects::ColorsPreset>& preset) {
    _colorsPreset = preset;
    if (!preset) return;
    std::shared_ptr<Platform::MaterialAsset> m;
    if (!preset->CharacterMaterials.empty()) m = preset->CharacterMaterials.front();
    for (auto& renderer : _baseColorMeshRenderers)
        if (renderer) renderer->SetSharedMaterial(m);
    for (auto& renderer : _baseColorSkinnedMeshRenderers) {
        if (!renderer) continue;
        // Only slot 0 takes the character's colour; the list is read, changed and set back whole
        // so that the other slots keep their materials. An empty list first grows to one slot to
        // make the index valid.
        auto materials = renderer->Materials();
        if (materials.empty()) materials.resize(1);
        materials[0] = m;
        renderer->SetMaterials(std::move(materials));
    }
    for (auto& renderer : _baseColorParticleSystemsRenderers)
        if (renderer) renderer->SetSharedMaterial(m);
    const int index = preset->CharacterColorsIndex;
    if (_colorsRoot) {
        // Leaves just the chosen variant active: with three children and index 1 they become off,
        // on, off. An index that matches no child turns them all off.
        for (int i = 0; i < _colorsRoot->ChildCount(); ++i)
            _colorsRoot->Child(i)->GetObject().SetActive(i == index);
        Platform::Transform* variant = _colorsRoot->Child(index);
        if (variant && _characterCombo)
            for (auto* ps : variant->GetObject().GetComponentsInChildren<Fx::ComboParticleSystem>(false))
                _characterCombo->_comboParticleSystems.emplace_back(ps);
    }
}

// Listeners come off before the base class begins its own teardown.
void Character::OnBeforeBehaviourDestroy() {
    RemoveMainGameEventsListeners();
    BaseGameObject::OnBeforeBehaviourDestroy();
}

PLATFORM_COMPONENT(Character);

}  // namespace Vantrel::Characters
