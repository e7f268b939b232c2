// The player figure: its states, start-up of its level-object parts, win pose, the two death
// animations chosen by the configuration, and its colours. Moves across the field are the FieldMover's.
#pragma once
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "core/BaseGameBehaviour.h"
#include "core/Direction.h"
#include "field/CharacterState.h"
#include "field/FieldTypes.h"
#include "platform/di/Factory.h"
#include "platform/routines/Routine.h"
#include "platform/scene/Ref.h"
#include "presentation/colours/ColorsTarget.h"

namespace Vantrel::Characters {

class ClothSimulation;

class Character : public Vantrel::Objects::BaseGameObject, public Vantrel::Objects::ColorsTarget {
public:
    // The handle Game receives by injection; the composition root binds what it creates.
    class Factory : public Platform::Factory<Character, Character*> {};

    void Init() override;
    void OnLevelLoaded() override;
    void OnLevelStarted() override;
    void OnUpdate() override;
    void Reflect(Platform::Reflector& r) override;

    void Die(Vantrel::Objects::Direction dir);
    void SetWinState();
    void SetClothActiveStatus(bool isActive);
    void SetupColors(const std::shared_ptr<Vantrel::Objects::ColorsPreset>& preset) override;

    CharacterState State() const { return _state; }
    glm::vec3 Size() const { return _size; }
    Characters::CharacterCollider* CharacterCollider() const { return _characterCollider.Get(); }
    Characters::CharacterCombo* CharacterCombo() const { return _characterCombo.Get(); }

    Platform::Animator* Animator() const { return _animator.Get(); }
    Platform::Transform* WinFx() const { return _winFx.Get(); }
    Platform::Transform* ColorsRoot() const { return _colorsRoot.Get(); }
    const std::shared_ptr<Vantrel::Objects::ColorsPreset>& ColorsPreset() const { return _colorsPreset; }

protected:
    void OnBeforeBehaviourDestroy() override;
    void SetStateValue(CharacterState state) { _state = state; }

private:
    void StartExplosionDeathAnimation(Vantrel::Objects::Direction dir);
    void StartMoveDownDeathAnimation(Vantrel::Objects::Direction dir);
    // Tells the game the level is lost (once the death has begun).
    void ReportFall();
    Platform::Routine ShowDeadFx();
    // The death animations' side point: one grid pitch along dir in world axes.
    glm::vec3 SidePoint(Vantrel::Objects::Direction dir);

    Platform::Ref<Vantrel::Objects::GameTime> _gameTime;
    Platform::Ref<Pellomar::UI::GameUI> _ui;
    Platform::Ref<Cameras::GameCameras> _cameras;
    Platform::Ref<Sounds::GameSound> _sounds;
    Platform::Ref<Characters::CharacterCollider> _characterCollider;
    glm::vec3 _size{0.0f};
    Platform::Ref<Characters::CharacterCombo> _characterCombo;
    CharacterState _state = CharacterState::Idle;
    std::vector<Platform::Ref<Platform::MeshRenderer>> _baseColorMeshRenderers;
    // Skinned meshes are plain multi-slot mesh renderers on this platform.
    std::vector<Platform::Ref<Platform::MeshRenderer>> _baseColorSkinnedMeshRenderers;
    std::vector<Platform::Ref<Platform::ParticleSystemRenderer>> _baseColorParticleSystemsRenderers;
    Platform::Ref<Platform::Animator> _animator;
    std::int32_t _deadFxIndex = 0;
    Platform::Ref<ClothSimulation> _cloth;
    Platform::Ref<Platform::Transform> _colorsRoot;
    std::shared_ptr<Vantrel::Objects::ColorsPreset> _colorsPreset;
    Platform::Ref<Platform::Transform> _winFx;
};

}  // namespace Vantrel::Characters
