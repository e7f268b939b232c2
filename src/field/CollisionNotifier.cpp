/*
 * Keeps the list of open trigger contacts in step with the physics callbacks and passes each on as
 * an event. The list changes before the enter or exit event is raised.
 */
#include "field/CollisionNotifier.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"

namespace Vantrel::Tools {

void CollisionNotifier::OnTriggerEnter(Platform::Collider& other) {
    _staying.emplace_back(&other);
    TriggerEnteredEvent.Raise(&other);
}

void CollisionNotifier::OnTriggerExit(Platform::Collider& other) {
    auto it =
        std::find_if(_staying.begin(), _staying.end(), [&](const auto& r) { return r.Get() == &other; });
    if (it != _staying.end()) _staying.erase(it);
    TriggerExitedEvent.Raise(&other);
}

void CollisionNotifier::OnFixedStep() {
    // A collider destroyed or disabled mid-contact leaves without an exit call: forget it quietly.
    std::erase_if(_staying, [](const auto& r) { return !r || !r->IsActiveAndEnabled(); });
    // Indexing with the size read again each turn stays valid if a listener's action changes the
    // list, where iterators might not.
    for (size_t i = 0; i < _staying.size(); ++i)
        if (Platform::Collider* c = _staying[i].Get()) TriggerStayedEvent.Raise(c);
}

PLATFORM_COMPONENT(CollisionNotifier);

}  // namespace Vantrel::Tools
