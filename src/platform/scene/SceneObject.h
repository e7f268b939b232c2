// A node of the scene tree: owns its components and its child objects, its name, tag, layer and active
// flag. Lifecycle calls reach components only while the object belongs to a scene and is active.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace Platform {

class Scene;

class SceneObject final : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    SceneObject(const SceneObject&) = delete;
    ~SceneObject() override;

    // Creates a detached object (no parent, no scene) ready to be filled and then added to a scene.
    static std::shared_ptr<SceneObject> Create(std::string name = "Object");

    Transform& GetTransform() const { return *_transform; }
    Scene* GetScene() const { return _scene; }

    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    bool IsMarkedForDestruction() const { return _markedForDestruction; }

    // --- hierarchy ---
    SceneObject* Parent() const { return _parent; }
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return _children; }
    int ChildCount() const { return static_cast<int>(_children.size()); }
    SceneObject* Child(int index) const;
    // Moves this object under a new parent (nullptr: to the scene's roots), at the end of its children.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    // Attaches a detached object as the last child; lifecycle runs when this object is in a scene.
    SceneObject& AddChild(std::shared_ptr<SceneObject> child);
    SceneObject* FindChild(std::string_view name) const;
    bool IsDescendantOf(const SceneObject& ancestor) const;
    int SiblingIndex() const;

    // --- components ---
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AttachComponent(std::move(c));
        return ref;
    }
    // Adds an existing component instance (used by loaders and clones).
    Component& AttachComponent(std::shared_ptr<Component> component);
    const std::vector<std::shared_ptr<Component>>& Components() const { return _components; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object's components first, then the descendants depth-first in sibling order.
    // Without includeInactive, objects that are not active in the hierarchy are skipped with their subtree.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : _children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // This object first, then each ancestor up to the root.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->_parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent() const {
        std::vector<T*> out;
        for (const SceneObject* o = this; o; o = o->_parent)
            for (auto* t : o->GetComponents<T>()) out.push_back(t);
        return out;
    }

    // Visits this object and its descendants depth-first (including inactive ones).
    template <class F>
    void ForEachInHierarchy(F&& f) {
        f(*this);
        for (size_t i = 0; i < _children.size(); ++i) _children[i]->ForEachInHierarchy(f);
    }

private:
    friend class Scene;
    friend class Transform;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& child : _children) child->CollectInChildren<T>(out, includeInactive);
    }
    void RefreshActiveInHierarchy(bool parentActive);
    void SetSceneRecursive(Scene* scene);
    std::shared_ptr<SceneObject> DetachFromParent();

    Transform* _transform = nullptr;
    std::vector<std::shared_ptr<Component>> _components;
    std::vector<std::shared_ptr<SceneObject>> _children;
    SceneObject* _parent = nullptr;
    Scene* _scene = nullptr;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _markedForDestruction = false;
};

}  // namespace Platform
