// The base of every behaviour attached to a scene object. It owns the lifecycle flags and the hooks the
// frame loop calls; it does not own its object (the object owns it) and it holds no other state.
#pragma once
#include <cstdint>
#include <string>

#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"

namespace Platform {

class SceneObject;
class Transform;
class Reflector;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& GetObject() const { return *_object; }
    SceneObject* ObjectPtr() const { return _object; }
    Transform& GetTransform() const;

    // The component's own switch; it runs only while enabled and its object is active in the hierarchy.
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    bool IsCreated() const { return _created; }
    bool IsStarted() const { return _started; }
    bool IsDestroyed() const { return _destroyed; }
    bool IsMarkedForDestruction() const { return _markedForDestruction; }

    // The type name under which the component registry knows this component ("" if unregistered).
    const std::string& TypeName() const;

    // Declares the fields that data files fill, clones remap and the container injects.
    virtual void Reflect(Reflector&) {}

    // Hooks called by the frame loop. Creation runs once, when the component first is on an active
    // object in a scene; start runs before its first per-frame hook.
    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // The frame loop's hooks. The plain ones note that this component does nothing in them; one that
    // does nothing in any of the three leaves the loop, so thousands of still parts cost no frame time.
    virtual void OnFrame() { _unusedHooks |= FRAME_HOOK; }
    virtual void OnFixedStep() { _unusedHooks |= FIXED_STEP_HOOK; }
    virtual void OnAfterFrame() { _unusedHooks |= AFTER_FRAME_HOOK; }
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

protected:
    // For hooks that only forward: says none of the three does anything for this component.
    void SkipFrameHooks() { _unusedHooks = ALL_FRAME_HOOKS; }

private:
    friend class SceneObject;
    friend class Scene;

    static constexpr std::uint8_t FRAME_HOOK = 1, FIXED_STEP_HOOK = 2, AFTER_FRAME_HOOK = 4,
                                  ALL_FRAME_HOOKS = 7;

    SceneObject* _object = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _enabledNotified = false;
    bool _destroyed = false;
    bool _markedForDestruction = false;
    bool _inUpdateList = false;
    std::uint8_t _unusedHooks = 0;
};

}  // namespace Platform
