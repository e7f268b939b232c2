/*
 * Plays a block's break: one variant chosen at random throws its pieces while a shared burst
 * starts. Init must run first, since it hides an authored burst or asks the pool to stock the
 * template. At the break the burst is fetched if still lacking, dressed in the stored material,
 * moved under the level and switched on.
 */
#include "effects/BaseFracturedObject.h"

#include "core/GameContext.h"
#include "effects/BreakFracturedObjectFx.h"
#include "effects/PiecesPool.h"
#include "levels/Level.h"
#include "platform/random/Random.h"
#include "platform/render/scene/MaterialAsset.h"
#include "platform/render/scene/ParticleSystemRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Levels::Objects {

void BaseFracturedObject::Reflect(Platform::Reflector& r) {
    BaseGameObject::Reflect(r);
    r.Refs("FracturedFxObjects", _fracturedFxObjects);
    r.Ref("BurstFx", _burstFx);
    r.Field("BurstTemplate", _burstTemplate);
    r.Field("IsLevelParentForFx", _isLevelParentForFx);
}

void BaseFracturedObject::Init() {
    BaseGameObject::Init();
    HideFx(_burstFx.Get());
    if (!_burstFx) Fx::PiecesPool::Expect(_burstTemplate);
    for (auto& fx : _fracturedFxObjects)
        if (fx) fx->Init();
}

void BaseFracturedObject::Break() {
    // Template data always carries at least one variant; an empty list breaks nothing.
    if (_fracturedFxObjects.empty()) return;
    int index = Platform::Random::Range(0, static_cast<int>(_fracturedFxObjects.size()));
    Fx::BreakFracturedObjectFx* fx = _fracturedFxObjects[static_cast<size_t>(index)].Get();
    if (!fx) return;
    fx->Break();
    TakePooledBurst();
    StartFx(_burstFx.Get());
    // Comes last because the burst starts as a child of this object; one that StartFx did not move
    // to the level is hidden along with it.
    if (fx->HideFracturedAtStart) GetObject().SetActive(false);
}

void BaseFracturedObject::StartBreakFx() {
    TakePooledBurst();
    StartFx(_burstFx.Get());
}

// The material is stored even without a burst, so TakePooledBurst can apply it later. Passing null
// leaves the renderers as they are.
void BaseFracturedObject::SetBurstMaterial(std::shared_ptr<Platform::MaterialAsset> material) {
    _burstMaterial = std::move(material);
    if (_burstFx && _burstMaterial)
        for (auto* renderer : _burstFx->GetComponentsInChildren<Platform::ParticleSystemRenderer>(true))
            renderer->SetSharedMaterial(_burstMaterial);
}

void BaseFracturedObject::TakePooledBurst() {
    // A burst already held, authored or taken earlier, is reused, so repeated calls take no second
    // copy.
    if (_burstFx || _burstTemplate.empty()) return;
    Platform::SceneObject* burst = Fx::PiecesPool::Take(_burstTemplate, *transform());
    if (!burst) return;
    _burstFx = Platform::Ref<Platform::SceneObject>(burst);
    SetBurstMaterial(_burstMaterial);
}

void BaseFracturedObject::StartFx(Platform::SceneObject* fx) {
    if (!fx) return;
    if (_isLevelParentForFx) {
        // Under the level the burst outlives this object's deactivation and dies with the level.
        Platform::Transform* levelTransform = nullptr;
        if (_game && _game->CurrentLevel()) levelTransform = &_game->CurrentLevel()->GetTransform();
        if (levelTransform) fx->GetTransform().SetParent(levelTransform, true);
    }
    // Set after the re-parenting, so the burst starts unturned however the block was rotated.
    fx->GetTransform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    fx->SetActive(true);
}

void BaseFracturedObject::HideFx(Platform::SceneObject* fx) {
    if (fx) fx->SetActive(false);
}

PLATFORM_COMPONENT(BaseFracturedObject);

}  // namespace Vantrel::Levels::Objects
