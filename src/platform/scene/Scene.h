// A live scene: its root objects, the order in which components get their per-frame hooks, deferred
// and delayed destruction, and cloning of templates into it. Frame phases are driven by the Engine.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace Platform {

class Scene {
public:
    explicit Scene(std::string name = "Scene");
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return _name; }

    // The scene the running game plays in (set by the Engine); may be null in plain unit tests.
    static Scene* Current();
    static void SetCurrent(Scene* scene);

    // Creates a new empty object at the roots (or under parent) and runs its lifecycle.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // Adds a detached tree at the roots (or under parent); creation and enable hooks run in hierarchy order.
    SceneObject& Add(std::shared_ptr<SceneObject> root, SceneObject* parent = nullptr);
    const std::vector<std::shared_ptr<SceneObject>>& Roots() const { return _roots; }
    SceneObject* FindRoot(std::string_view name) const;
    // Finds an object by a slash-separated path from the roots ("Game/Canvas/Panel").
    SceneObject* Find(std::string_view path) const;

    // Copies a template tree (which may be detached, i.e. a loaded asset), remaps every reference that
    // points inside it to the copy, and adds the copy under parent (nullptr: roots). beforeAdd runs on the
    // detached copy, before any creation hook (the place for injection).
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                             const std::function<void(SceneObject&)>& beforeAdd = {});
    // The detached copy alone (used by template catalogues and tests).
    static std::shared_ptr<SceneObject> CloneDetached(const SceneObject& original);

    // Destruction. Deferred: at the end of the frame (after delay seconds of scaled time when given);
    // the object stays queryable until then. Immediate: at once.
    void Destroy(SceneObject& object, float delaySeconds = 0.0f);
    void Destroy(Component& component);
    void DestroyImmediate(SceneObject& object);
    void DestroyImmediate(Component& component);

    // Frame phases, called by the Engine in its fixed order.
    void RunStarts();
    void RunFrameHooks();
    void RunFixedStepHooks();
    void RunAfterFrameHooks();
    // Advances delayed destructions and removes everything destroyed this frame.
    void EndOfFrame(float scaledDelta);

    // Internal: lifecycle transitions, called by SceneObject and Component.
    void NotifyActivation(SceneObject& object);
    void NotifyEnabledChanged(Component& component);
    void NotifyComponentAdded(Component& component);

    size_t UpdateListSize() const { return _updateList.size(); }

private:
    void ActivateTree(SceneObject& object);
    void RefreshComponent(Component& c);
    void ReleaseObject(SceneObject& object);
    void ReleaseComponent(Component& c);
    void CompactUpdateList();
    void Retire(size_t index);
    void RemoveFromRoots(SceneObject& object);

    std::string _name;
    std::vector<std::shared_ptr<SceneObject>> _roots;
    // Components in the order in which they were first enabled; emptied slots are compacted at frame end.
    std::vector<Component*> _updateList;
    std::vector<Component*> _pendingStarts;
    std::vector<std::weak_ptr<Object>> _pendingDestroy;
    struct Delayed {
        std::weak_ptr<SceneObject> object;
        float remaining;
    };
    std::vector<Delayed> _delayed;
    bool _updateListDirty = false;
    int _inPass = 0;
    bool _tearingDown = false;

    friend class SceneObject;
};

}  // namespace Platform
