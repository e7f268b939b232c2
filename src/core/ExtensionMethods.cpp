/*
 * Helpers for comparing numbers and angles and for copying, switching and destroying scene
 * objects. Copying and destroying each handle two cases: objects in a scene go through that scene,
 * while detached trees are changed directly through their parent links, since no scene runs hooks
 * for them.
 */
#include "core/ExtensionMethods.h"

#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/Scene.h"

namespace Pellomar::ExtensionMethods {
using Platform::SceneObject;

bool EqualTo(float a, float b, float precision) { return std::fabs(a - b) < precision; }
float Abs(float a) { return a < 0.0f ? -a : a; }
int Abs(int a) { return a < 0 ? -a : a; }

float Clamp(float value, float min, float max) {
    if (value > max) return max;
    if (value < min) return min;
    return value;
}

// Gives degrees from 0 to 360, growing from +X towards -Z: (1,0,0) is 0, (0,0,-1) is 90, and
// (0,0,1) comes out as -90 and is lifted to 270. The y part is ignored.
float XZDirectionToAngle(const glm::vec3& direction) {
    float angle = std::atan2(-direction.z, direction.x) * 57.29578f;
    if (angle < 0.0f) angle += 360.0f;
    return angle;
}

// The signed result is from minus to, taken the shorter way: 350 and 10 give 340, wrapped to -20,
// while 10 and 350 give 20. A half turn is positive in either order.
float AngleDifferenceBetween(float from, float to, bool abs) {
    float d = from - to;
    float a = std::fabs(d);
    if (std::fabs(a - 180.0f) < 1e-6f) return 180.0f;
    // A single wrap: callers pass angles that are at most one turn apart.
    if (a > 180.0f) d += d < 0.0f ? 360.0f : -360.0f;
    return abs ? std::fabs(d) : d;
}

glm::vec3 AngleDifferenceBetween(const glm::vec3& from, const glm::vec3& to, bool abs) {
    return {AngleDifferenceBetween(from.x, to.x, abs), AngleDifferenceBetween(from.y, to.y, abs),
            AngleDifferenceBetween(from.z, to.z, abs)};
}

SceneObject* Activate(SceneObject* obj) {
    if (obj) obj->SetActive(true);
    return obj;
}
SceneObject* Deactivate(SceneObject* obj) {
    if (obj) obj->SetActive(false);
    return obj;
}

SceneObject* Copy(const SceneObject* source, Platform::Transform* parent, bool activate,
                  const std::function<void(SceneObject&)>& beforeAdd) {
    if (!source) {
        Platform::Log::Error("Null prefab");
        return nullptr;
    }
    // Without a given parent the copy becomes a sibling of the source.
    SceneObject* parentObject = parent ? parent->ObjectPtr() : source->Parent();
    Platform::Scene* scene = parentObject ? parentObject->GetScene() : source->GetScene();
    // The current scene is a fallback for a parentless copy only; under a detached parent the copy
    // must stay in that parent's tree.
    if (!scene && !parentObject) scene = Platform::Scene::Current();
    auto prepare = [&](SceneObject& copy) {
        copy.SetActive(activate);
        copy.SetName(source->Name());
        // Runs last, so the callback can override the active state and name set above.
        if (beforeAdd) beforeAdd(copy);
    };
    if (scene) return &scene->Instantiate(*source, parentObject, prepare);
    if (parentObject) {
        // A detached parent (a template being assembled): the copy joins that tree.
        auto copy = Platform::Scene::CloneDetached(*source);
        prepare(*copy);
        return &parentObject->AddChild(std::move(copy));
    }
    Platform::Log::Error("Copy: there is no scene to place '" + source->Name() + "' in");
    return nullptr;
}

void Destroy(SceneObject* go, float delay) {
    if (!go) {
        Platform::Log::Error("Can't destroy null obj");
        return;
    }
    Platform::Scene* scene = go->GetScene();
    if (!scene) {
        // Outside any scene nothing runs hooks: dropping it from its parent is its destruction.
        go->SetParent(nullptr, false);
        return;
    }
    scene->Destroy(*go, delay > 0.0f ? delay : 0.0f);
}

void DestroySceneObject(const Platform::Component* component, float delay) {
    if (!component || !component->ObjectPtr()) {
        Platform::Log::Error("Can't destroy null component");
        return;
    }
    Destroy(component->ObjectPtr(), delay);
}

// Each child is detached before it is destroyed, because the scene keeps a destroyed object until
// the frame ends: left in place, it would remain child 0 and the loop would not finish.
void DestroyChildrenOf(SceneObject& parent) {
    while (parent.ChildCount() > 0) {
        SceneObject* child = parent.Child(0);
        if (!parent.GetScene()) {
            child->SetParent(nullptr, false);  // frees the detached child
            continue;
        }
        // Moved to the roots it would otherwise wake up if it was only inactive through its parent.
        if (!child->ActiveInHierarchy()) child->SetActive(false);
        child->SetParent(nullptr, false);
        DestroySceneObject(&child->GetTransform(), 0.0f);
    }
}

}  // namespace Pellomar::ExtensionMethods
