// Re-publishes its object's trigger contacts (begin, end, and every physics step while one lasts) on
// three per-instance lists. It keeps the set of contacts that are still open; nothing else.
#pragma once
#include <vector>

#include "platform/events/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Platform {
class Collider;
}

namespace Vantrel::Tools {

class CollisionNotifier : public Platform::Component {
public:
    CollisionNotifier() = default;

    Platform::Event<Platform::Collider*> TriggerEnteredEvent;
    Platform::Event<Platform::Collider*> TriggerExitedEvent;
    Platform::Event<Platform::Collider*> TriggerStayedEvent;

    void OnTriggerEnter(Platform::Collider& other) override;
    void OnTriggerExit(Platform::Collider& other) override;
    void OnFixedStep() override;

private:
    std::vector<Platform::Ref<Platform::Collider>> _staying;
};

}  // namespace Vantrel::Tools
