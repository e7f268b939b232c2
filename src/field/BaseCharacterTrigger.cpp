/*
 * Hides its mesh at Init and waits for a collider tagged as the character's, then calls the
 * virtual Activate, which by default switches the whole object off.
 */
#include "field/BaseCharacterTrigger.h"

#include "platform/physics/Collider.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Levels::Objects {

void BaseCharacterTrigger::Init() {
    BaseGameObject::Init();
    // Only the drawing is switched off; the object stays active so that its collider can still
    // report the touch.
    if (auto* renderer = GetObject().GetComponent<Platform::MeshRenderer>()) renderer->SetEnabled(false);
}

void BaseCharacterTrigger::OnTriggerEnter(Platform::Collider& other) {
    if (other.GetObject().CompareTag("CharacterHitCollider")) Activate();
}

void BaseCharacterTrigger::Activate() { GetObject().SetActive(false); }

PLATFORM_COMPONENT(BaseCharacterTrigger);

}  // namespace Vantrel::Levels::Objects
