/*
 * Holds the out-of-line parts of a component: its enabled switch, which tells the scene about a
 * change, and its type name lookup.
 */
#include "platform/scene/Component.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

[[noreturn]] void ReportEmptyRefDereference(const char* typeName) {
    Log::Error(std::string("dereferenced an empty reference to ") + typeName);
    std::abort();
}

Transform& Component::GetTransform() const { return _object->GetTransform(); }

void Component::SetEnabled(bool enabled) {
    // An unchanged value returns early, so the scene hears of real changes only.
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_object && _object->GetScene()) _object->GetScene()->NotifyEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _object && _object->ActiveInHierarchy();
}

const std::string& Component::TypeName() const {
    // Handed out by reference for unregistered types, so it must outlive the call.
    static const std::string unknown;
    auto* entry = ComponentRegistry::Find(std::type_index(typeid(*this)));
    return entry ? entry->name : unknown;
}

}  // namespace Platform
