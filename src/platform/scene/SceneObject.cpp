/*
 * Keeps the object tree consistent while children and components are attached, moved or switched
 * on and off. Ownership sits in shared_ptr lists (a parent's children or the scene's roots), while
 * _parent, _scene and _transform are plain pointers, so a move has to update both sides. SetParent
 * does this in a fixed order: links, scene pointers, cached active flags, transform, and the
 * scene's notification last, when the tree is complete. Without a scene the same changes happen
 * with no notification.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/scene/Scene.h"

namespace Platform {

SceneObject::SceneObject(std::string name) { _name = std::move(name); }
SceneObject::~SceneObject() = default;

// The constructor alone leaves _transform null, and GetTransform dereferences it, so the Transform
// is attached here before anyone can use the object.
std::shared_ptr<SceneObject> SceneObject::Create(std::string name) {
    auto object = std::make_shared<SceneObject>(std::move(name));
    object->AttachComponent(std::make_shared<Transform>());
    return object;
}

SceneObject* SceneObject::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return _children[static_cast<size_t>(index)].get();
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (auto& child : _children)
        if (child->Name() == name) return child.get();
    return nullptr;
}

// Starts at the parent, so an object is not its own descendant; SetParent tests that case
// separately.
bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = _parent; o; o = o->_parent)
        if (o == &ancestor) return true;
    return false;
}

// Parentless objects take their index from the scene's roots. A detached object reports 0, the
// same as a first child.
int SceneObject::SiblingIndex() const {
    if (!_parent) {
        if (!_scene) return 0;
        auto& roots = _scene->Roots();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i].get() == this) return static_cast<int>(i);
        return 0;
    }
    for (size_t i = 0; i < _parent->_children.size(); ++i)
        if (_parent->_children[i].get() == this) return static_cast<int>(i);
    return 0;
}

Component& SceneObject::AttachComponent(std::shared_ptr<Component> component) {
    component->_object = this;
    // The first Transform attached becomes the object's transform; a later one is stored but does
    // not replace it.
    if (auto* t = dynamic_cast<Transform*>(component.get())) {
        if (!_transform) _transform = t;
    }
    Component& ref = *component;
    _components.push_back(std::move(component));
    if (_scene) _scene->NotifyComponentAdded(ref);
    return ref;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    // The effective flag needs both the parent's and the object's own: under an inactive parent,
    // SetActive(true) sets _activeSelf but _activeInHierarchy stays false.
    bool parentActive = _parent ? _parent->_activeInHierarchy : true;
    RefreshActiveInHierarchy(parentActive);
    if (_scene) _scene->NotifyActivation(*this);
}

void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
    _activeInHierarchy = parentActive && _activeSelf;
    for (auto& child : _children) child->RefreshActiveInHierarchy(_activeInHierarchy);
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    _scene = scene;
    for (auto& child : _children) child->SetSceneRecursive(scene);
}

// Returns an owning pointer because erasing the list entry may drop the last other reference.
// _scene is left unchanged, so the caller has to settle it.
std::shared_ptr<SceneObject> SceneObject::DetachFromParent() {
    std::shared_ptr<SceneObject> self;
    if (_parent) {
        auto& siblings = _parent->_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
        if (it != siblings.end()) {
            self = *it;
            siblings.erase(it);
        }
        _parent = nullptr;
    } else if (_scene) {
        self = std::static_pointer_cast<SceneObject>(shared_from_this());
        _scene->RemoveFromRoots(*this);
    } else {
        self = std::static_pointer_cast<SceneObject>(shared_from_this());
    }
    return self;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == _parent) return;
    if (parent && (parent == this || parent->IsDescendantOf(*this))) {
        Log::Error("SetParent: an object cannot become a child of itself or of its descendants");
        return;
    }
    // World values are computed through _parent, so they must be read before the object is
    // detached.
    glm::vec3 worldPos = _transform->Position();
    glm::quat worldRot = _transform->Rotation();
    glm::vec3 worldScale = _transform->LossyScale();
    Scene* oldScene = _scene;
    auto self = DetachFromParent();
    Scene* newScene = parent ? parent->_scene : oldScene;
    if (parent) {
        _parent = parent;
        parent->_children.push_back(self);
    } else if (newScene) {
        // With neither a parent nor a scene, nothing in the tree owns the object once self goes
        // out of scope.
        newScene->_roots.push_back(self);
    }
    if (newScene != oldScene) SetSceneRecursive(newScene);
    RefreshActiveInHierarchy(parent ? parent->_activeInHierarchy : true);
    _transform->_dirty = false;
    _transform->MarkDirty();
    if (keepWorld) {
        Transform* p = _transform->Parent();
        if (p) {
            glm::vec3 ps = p->LossyScale();
            // World scale is the per-axis product down the chain, so dividing by the parent's
            // gives the local one: world 6 under parent 2 becomes 3. A zero parent axis yields 0
            // instead of a division by zero. The direct write is covered by the setters below,
            // which mark the matrix dirty.
            _transform->_localScale =
                glm::vec3(ps.x != 0 ? worldScale.x / ps.x : 0.0f, ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                          ps.z != 0 ? worldScale.z / ps.z : 0.0f);
        } else {
            _transform->_localScale = worldScale;
        }
        _transform->SetRotation(worldRot);
        _transform->SetPosition(worldPos);
    }
    if (_scene) _scene->NotifyActivation(*this);
}

SceneObject& SceneObject::AddChild(std::shared_ptr<SceneObject> child) {
    // Taken before child is moved from, since both branches give the pointer away.
    SceneObject& ref = *child;
    if (_scene) {
        _scene->Add(std::move(child), this);
    } else {
        child->_parent = this;
        child->RefreshActiveInHierarchy(_activeInHierarchy);
        child->_transform->_dirty = false;
        child->_transform->MarkDirty();
        _children.push_back(std::move(child));
    }
    return ref;
}

}  // namespace Platform
