/*
 * Brings a level's stage to life: it gathers the stage's objects, hands each a pointer to the
 * stage and initialises it, and passes colours on to the field that registered meanwhile.
 */
#include "levels/Stage.h"

#include "levels/Level.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Vantrel::Levels {

PLATFORM_COMPONENT(Stage);

void Stage::Reflect(Platform::Reflector& r) {
    BaseGameBehaviour::Reflect(r);
    r.Inject(_level);
    r.Field("Offset", _offset);
    r.Field("Scale", _scale);
}

void Stage::Init() {
    BaseGameBehaviour::Init();
    _objects.clear();
    // SetField keeps the first field it gets, so the old one must be cleared before the objects
    // initialise.
    _field = nullptr;
    _fieldColours.reset();
    // Own components first, then the active descendants depth-first: the order the objects initialise in.
    for (auto* obj : GetObject().GetComponentsInChildren<Vantrel::Objects::BaseGameObject>(false))
        _objects.emplace_back(obj);
    for (auto& obj : _objects) {
        if (!obj) continue;
        // Set before Init, because a field's Init calls back into the stage.
        obj->SetStage(this);
        obj->Init();
    }
}

void Stage::PlaceAtPosition(const glm::vec3& position) { transform()->SetPosition(position); }

void Stage::SetupColors(const std::shared_ptr<Vantrel::Objects::ColorsPreset>& preset) {
    // Does nothing when no field has registered or it is gone.
    if (auto field = _fieldColours.lock()) field->SetupColors(preset);
}

void Stage::OnStageStarted(Stage*) { OnStageStarted(); }

}  // namespace Vantrel::Levels
