// The toolkit's general helpers written as free functions on their first argument: float comparison
// and angles, activation, cloning and guarded destruction of scene objects, child enumeration and
// search, and picks from lists. They keep no state; guarded cases log one fixed error line.
#pragma once
#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/random/Random.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar::ExtensionMethods {

inline constexpr float PRECISION = 1e-6f;

// --- numbers and angles ---
bool EqualTo(float a, float b, float precision = PRECISION);
float Abs(float a);
int Abs(int a);
// The upper bound is tested first, so an inverted range yields max.
float Clamp(float value, float min = 0.0f, float max = 1.0f);
// Heading of a direction in the X-Z plane, degrees in [0, 360): +X is 0, -Z is 90.
float XZDirectionToAngle(const glm::vec3& direction);
// from - to wrapped once into [-180, 180]; exactly opposite angles give +180.
float AngleDifferenceBetween(float from, float to, bool abs = false);
glm::vec3 AngleDifferenceBetween(const glm::vec3& from, const glm::vec3& to, bool abs = false);

// --- activation ---
Platform::SceneObject* Activate(Platform::SceneObject* obj);
Platform::SceneObject* Deactivate(Platform::SceneObject* obj);

template <class T>
requires std::is_base_of_v<Platform::Component, T> T* SetActive(T* component, bool active) {
    if (component && component->ObjectPtr()) component->GetObject().SetActive(active);
    return component;
}
template <class T>
requires std::is_base_of_v<Platform::Component, T> T* Activate(T* component) {
    return SetActive(component, true);
}
template <class T>
requires std::is_base_of_v<Platform::Component, T> T* Deactivate(T* component) {
    return SetActive(component, false);
}

// --- cloning ---
// A clone of source under parent (source's own parent when none), with source's name and local pose,
// active as asked. beforeAdd runs on the detached clone before any creation hook (injection).
// Logs "Null prefab" and returns none when source is absent.
Platform::SceneObject* Copy(const Platform::SceneObject* source, Platform::Transform* parent = nullptr,
                            bool activate = true,
                            const std::function<void(Platform::SceneObject&)>& beforeAdd = {});

// Clones the component's object and returns the clone's matching component (same run-time type, same
// position among components of that type).
template <class T>
requires std::is_base_of_v<Platform::Component, T> T* Copy(
    const T* source, Platform::Transform* parent = nullptr, bool activate = true,
    const std::function<void(Platform::SceneObject&)>& beforeAdd = {}) {
    if (!source || !source->ObjectPtr()) {
        Copy(static_cast<const Platform::SceneObject*>(nullptr));
        return nullptr;
    }
    const Platform::Component& sourceComponent = *source;
    const auto& sourceType = typeid(sourceComponent);
    size_t occurrence = 0;
    for (auto& c : source->GetObject().Components()) {
        if (c.get() == source) break;
        const Platform::Component& each = *c;
        if (typeid(each) == sourceType) ++occurrence;
    }
    Platform::SceneObject* copy = Copy(source->ObjectPtr(), parent, activate, beforeAdd);
    if (!copy) return nullptr;
    for (auto& c : copy->Components()) {
        const Platform::Component& each = *c;
        if (typeid(each) == sourceType && occurrence-- == 0) return dynamic_cast<T*>(c.get());
    }
    return nullptr;
}

// --- destruction ---
// At the end of the frame, or after delay seconds of scaled time; an object outside any scene goes
// at once. Logs "Can't destroy null obj" when go is absent.
void Destroy(Platform::SceneObject* go, float delay = 0.0f);
// Logs "Can't destroy null component" when component is absent.
void DestroySceneObject(const Platform::Component* component, float delay = 0.0f);

// --- children ---
namespace detail {
template <class T>
T* Part(Platform::SceneObject& o) {
    if constexpr (std::is_same_v<T, Platform::Transform>)
        return &o.GetTransform();
    else
        return o.GetComponent<T>();
}
template <class T>
T* FindDepthFirst(const Platform::SceneObject& parent, std::string_view name) {
    for (auto& child : parent.Children()) {
        if (child->Name() == name) return Part<T>(*child);
        if (T* found = FindDepthFirst<T>(*child, name)) return found;
    }
    return nullptr;
}
}  // namespace detail

// Direct children in sibling order, each as T (a child without one gives an empty entry).
template <class T>
requires std::is_base_of_v<Platform::Component, T> std::vector<T*> GetChildren(const T* component) {
    std::vector<T*> out;
    if (!component || !component->ObjectPtr()) {
        Platform::Log::Error("Can't get children from null component");
        return out;
    }
    for (auto& child : component->GetObject().Children()) out.push_back(detail::Part<T>(*child));
    return out;
}

void DestroyChildrenOf(Platform::SceneObject& parent);

// Detaches every child before destroying it, so the child count falls at once although destruction
// waits for the end of the frame.
template <class T>
requires std::is_base_of_v<Platform::Component, T>
void DestroyChildren(const T* component) {
    if (!component || !component->ObjectPtr()) {
        Platform::Log::Error("Can't remove children from null component");
        return;
    }
    DestroyChildrenOf(component->GetObject());
}

// Depth-first, pre-order search by exact name below parent (parent itself is never compared).
template <class T>
requires std::is_base_of_v<Platform::Component, T> T* RecursiveFindChild(const T* parent,
                                                                         std::string_view childName) {
    if (!parent || !parent->ObjectPtr()) return nullptr;
    return detail::FindDepthFirst<T>(parent->GetObject(), childName);
}

// --- lists ---
namespace detail {
template <class T>
bool IsEmptyValue(const T& v) {
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
        return v == nullptr;
    else if constexpr (requires { v.IsEmpty(); })
        return v.IsEmpty();
    else if constexpr (requires { static_cast<bool>(v); } && !std::is_arithmetic_v<T> && !std::is_enum_v<T>)
        return !static_cast<bool>(v);
    else
        return false;
}
}  // namespace detail

template <class T>
T LastValue(const std::vector<T>& list) {
    return list.empty() ? T{} : list.back();
}
template <class T>
T RandomValue(const std::vector<T>& list) {
    if (list.empty()) return T{};
    return list[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(list.size())))];
}
template <class T, size_t N>
T RandomValue(const std::array<T, N>& array) {
    if constexpr (N == 0) {
        return T{};
    } else {
        return array[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(N)))];
    }
}
// Removes the first element equal to the drawn one (unless the draw is an empty value).
template <class T>
T PickUpRandomValue(std::vector<T>& list) {
    T v = RandomValue(list);
    if (!list.empty() && !detail::IsEmptyValue(v)) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == v) {
                list.erase(it);
                break;
            }
    }
    return v;
}
template <class T>
T PickUpFirst(std::vector<T>& list) {
    if (list.empty()) return T{};
    T v = list.front();
    list.erase(list.begin());
    return v;
}
template <class T>
T PickUpLast(std::vector<T>& list) {
    if (list.empty()) return T{};
    T v = list.back();
    list.pop_back();
    return v;
}
template <class T, class F>
void ForEach(const std::vector<T>& list, F&& action) {
    for (const auto& v : list) action(v);
}

}  // namespace Pellomar::ExtensionMethods
