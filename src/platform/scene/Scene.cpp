#include "platform/scene/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Platform {
namespace {
Scene*& CurrentScene() {
    static Scene* scene = nullptr;
    return scene;
}
}  // namespace

Scene::Scene(std::string name) : _name(std::move(name)) {}

Scene::~Scene() {
    _tearingDown = true;
    // Every component hears its destruction while the rest of the scene still exists.
    auto roots = _roots;
    for (auto& root : roots) ReleaseObject(*root);
    _updateList.clear();
    _pendingStarts.clear();
    _roots.clear();
    if (CurrentScene() == this) CurrentScene() = nullptr;
}

Scene* Scene::Current() { return CurrentScene(); }
void Scene::SetCurrent(Scene* scene) { CurrentScene() = scene; }

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    return Add(SceneObject::Create(std::move(name)), parent);
}

SceneObject& Scene::Add(std::shared_ptr<SceneObject> root, SceneObject* parent) {
    SceneObject& ref = *root;
    if (root->_parent || root->_scene) {
        Log::Error("Scene::Add: object '" + root->Name() + "' already has a parent");
        return ref;
    }
    if (parent) {
        root->_parent = parent;
        parent->_children.push_back(root);
    } else {
        _roots.push_back(root);
    }
    // The order matters: RefreshComponent tests the scene and the active flag, so both must be set
    // throughout the tree before ActivateTree runs the hooks.
    root->SetSceneRecursive(this);
    root->RefreshActiveInHierarchy(parent ? parent->_activeInHierarchy : true);
    root->_transform->_dirty = false;
    root->_transform->MarkDirty();
    ActivateTree(ref);
    return ref;
}

SceneObject* Scene::FindRoot(std::string_view name) const {
    for (auto& r : _roots)
        if (r->Name() == name) return r.get();
    return nullptr;
}

SceneObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    // For "Level/Door/Handle" slash is 5, so "Level" picks the root and "Door/Handle" goes to its
    // transform. Without a slash the whole path is the root's name.
    SceneObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    Transform* t = root->GetTransform().Find(path.substr(slash + 1));
    return t ? t->ObjectPtr() : nullptr;
}

// --- lifecycle ---

void Scene::ActivateTree(SceneObject& object) {
    // A hook that ran earlier in the walk may have moved or destroyed this object, so each visit
    // tests it again.
    if (object._scene != this || object._markedForDestruction) return;
    // Copies: creation hooks may add or remove components and children.
    auto components = object._components;
    for (auto& c : components)
        if (!c->_destroyed) RefreshComponent(*c);
    // The size is read again on each step, so children appended by a hook are visited too; the
    // copied pointer keeps a child alive while its hooks run.
    for (size_t i = 0; i < object._children.size(); ++i) {
        auto child = object._children[i];
        ActivateTree(*child);
    }
}

void Scene::RefreshComponent(Component& c) {
    SceneObject* o = c._object;
    bool live = o && o->_scene == this && o->_activeInHierarchy && !c._destroyed;
    if (live && !c._created) {
        c._created = true;
        c.OnCreate();
        if (c._destroyed || !o->_activeInHierarchy) live = false;
    }
    bool shouldBeEnabled = live && c._enabled;
    if (shouldBeEnabled && !c._enabledNotified) {
        c._enabledNotified = true;
        if (!c._inUpdateList && c._unusedHooks != Component::ALL_FRAME_HOOKS) {
            c._inUpdateList = true;
            _updateList.push_back(&c);
            if (!c._started) _pendingStarts.push_back(&c);
        }
        c.OnEnable();
    } else if (!shouldBeEnabled && c._enabledNotified) {
        c._enabledNotified = false;
        c.OnDisable();
    }
}

void Scene::NotifyActivation(SceneObject& object) {
    if (object._activeInHierarchy) {
        ActivateTree(object);
        return;
    }
    object.ForEachInHierarchy([this](SceneObject& o) {
        auto components = o._components;
        for (auto& c : components) RefreshComponent(*c);
    });
}

void Scene::NotifyEnabledChanged(Component& component) { RefreshComponent(component); }

void Scene::NotifyComponentAdded(Component& component) { RefreshComponent(component); }

// --- frame phases ---

void Scene::RunStarts() {
    // While _inPass is above zero, ReleaseComponent blanks list entries and CompactUpdateList
    // waits, so indices stay valid. It is a count, so a pass running inside another does not end
    // this early.
    ++_inPass;
    // Indexed: starts may enable further components, which then start in the same pass.
    for (size_t i = 0; i < _pendingStarts.size(); ++i) {
        Component* c = _pendingStarts[i];
        if (!c || c->_started || c->_destroyed || !c->IsActiveAndEnabled()) continue;
        c->_started = true;
        c->OnStart();
    }
    // Disabled ones stay queued and start once they are next enabled.
    std::erase_if(_pendingStarts, [](Component* c) { return !c || c->_started || c->_destroyed; });
    --_inPass;
}

// A component whose three frame hooks all do nothing leaves the loop (a destroy or a re-enable then
// has nothing to do for it there).
void Scene::Retire(size_t index) {
    _updateList[index]->_inUpdateList = false;
    _updateList[index] = nullptr;
    _updateListDirty = true;
}

void Scene::RunFrameHooks() {
    ++_inPass;
    size_t count = _updateList.size();  // components enabled during the pass run next frame
    for (size_t i = 0; i < count; ++i) {
        Component* c = _updateList[i];
        if (!c || !c->_started || !c->IsActiveAndEnabled()) continue;
        c->OnFrame();
        if (_updateList[i] == c && c->_unusedHooks == Component::ALL_FRAME_HOOKS) Retire(i);
    }
    --_inPass;
    CompactUpdateList();
}

void Scene::RunFixedStepHooks() {
    ++_inPass;
    size_t count = _updateList.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _updateList[i];
        if (!c || !c->_started || !c->IsActiveAndEnabled()) continue;
        c->OnFixedStep();
        if (_updateList[i] == c && c->_unusedHooks == Component::ALL_FRAME_HOOKS) Retire(i);
    }
    --_inPass;
    CompactUpdateList();
}

void Scene::RunAfterFrameHooks() {
    ++_inPass;
    size_t count = _updateList.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _updateList[i];
        if (!c || !c->_started || !c->IsActiveAndEnabled()) continue;
        c->OnAfterFrame();
        if (_updateList[i] == c && c->_unusedHooks == Component::ALL_FRAME_HOOKS) Retire(i);
    }
    --_inPass;
    CompactUpdateList();
}

// --- destruction ---

void Scene::Destroy(SceneObject& object, float delaySeconds) {
    if (delaySeconds > 0.0f) {
        _delayed.push_back({std::static_pointer_cast<SceneObject>(object.shared_from_this()), delaySeconds});
        return;
    }
    if (object._markedForDestruction) return;
    object._markedForDestruction = true;
    _pendingDestroy.push_back(object.shared_from_this());
}

void Scene::Destroy(Component& component) {
    if (component._markedForDestruction || component._destroyed) return;
    if (dynamic_cast<Transform*>(&component)) {
        Log::Error("a transform cannot be destroyed on its own; destroy its object");
        return;
    }
    component._markedForDestruction = true;
    _pendingDestroy.push_back(component.shared_from_this());
}

// Sends the closing hooks in a fixed order: OnDisable while the component still counts as alive,
// OnDestroy once _destroyed is set. A component that was never created gets no OnDestroy. The
// first test makes a second release do nothing, including one made from inside OnDestroy.
void Scene::ReleaseComponent(Component& c) {
    if (c._destroyed) return;
    if (c._enabledNotified) {
        c._enabledNotified = false;
        c.OnDisable();
    }
    c._destroyed = true;
    if (c._created) c.OnDestroy();
    // Outside a hook pass every caller compacts the lists before the component can be freed, so the
    // entry is left for that one sweep; searching here made tearing down a big level quadratic.
    const bool inPass = _inPass > 0;
    if (c._inUpdateList) {
        // Erasing would shift entries under the running loop: with [A, B, C], releasing B leaves
        // [A, null, C], so C keeps index 2 and still gets its turn.
        if (inPass) {
            auto it = std::find(_updateList.begin(), _updateList.end(), &c);
            if (it != _updateList.end()) *it = nullptr;
        }
        c._inUpdateList = false;
        _updateListDirty = true;
    }
    if (inPass)
        std::replace(_pendingStarts.begin(), _pendingStarts.end(), &c, static_cast<Component*>(nullptr));
    else
        _updateListDirty = true;
}

// Runs the closing hooks for a whole subtree, an object's components before its children, over
// copies because hooks may edit both lists. Detaching and freeing are left to the callers.
void Scene::ReleaseObject(SceneObject& object) {
    object._markedForDestruction = true;
    auto components = object._components;
    for (auto& c : components) ReleaseComponent(*c);
    auto children = object._children;
    for (auto& child : children) ReleaseObject(*child);
}

void Scene::RemoveFromRoots(SceneObject& object) {
    auto it = std::find_if(_roots.begin(), _roots.end(), [&](auto& r) { return r.get() == &object; });
    if (it != _roots.end()) _roots.erase(it);
}

void Scene::DestroyImmediate(SceneObject& object) {
    // Detaching hands back the owning pointer, which keeps the subtree alive through the hooks and
    // the sweep below.
    auto keepAlive = object.DetachFromParent();
    ReleaseObject(object);
    object.SetSceneRecursive(nullptr);
    CompactUpdateList();
}

void Scene::DestroyImmediate(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        Log::Error("a transform cannot be destroyed on its own; destroy its object");
        return;
    }
    // Erasing the list entry below may drop the last other owner, while CompactUpdateList still
    // reads _destroyed from this component.
    auto keepAlive = component.shared_from_this();
    ReleaseComponent(component);
    if (SceneObject* o = component._object) {
        auto& list = o->_components;
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& c) { return c.get() == &component; }),
                   list.end());
    }
    CompactUpdateList();
}

void Scene::CompactUpdateList() {
    // Only outside of a hook pass: passes index the list directly.
    if (!_updateListDirty || _inPass > 0) return;
    _updateListDirty = false;
    const auto gone = [](Component* c) { return !c || c->_destroyed; };
    std::erase_if(_updateList, gone);
    std::erase_if(_pendingStarts, gone);
}

void Scene::EndOfFrame(float scaledDelta) {
    // A delay of 0.5 with a scaledDelta of 0.2 leaves 0.3, 0.1 and then -0.1, so it falls due on
    // the third call. A scaledDelta of 0 makes the delays stand still.
    for (auto& d : _delayed) {
        d.remaining -= scaledDelta;
        if (d.remaining <= 0.0f)
            if (auto o = d.object.lock()) Destroy(*o);
    }
    _delayed.erase(std::remove_if(_delayed.begin(), _delayed.end(),
                                  [](const Delayed& d) { return d.remaining <= 0.0f || d.object.expired(); }),
                   _delayed.end());

    // Hooks run by destruction may destroy more; keep going until the list is empty.
    std::vector<std::shared_ptr<Object>> released;
    while (!_pendingDestroy.empty()) {
        // Hooks may append to _pendingDestroy while the batch is walked, so it is moved out first;
        // clear gives the moved-from vector a known state.
        auto batch = std::move(_pendingDestroy);
        _pendingDestroy.clear();
        for (auto& weak : batch) {
            auto obj = weak.lock();
            if (!obj) continue;
            if (auto* so = dynamic_cast<SceneObject*>(obj.get())) {
                // When a parent is queued ahead of its child, releasing the parent clears the
                // child's scene too, so the child is passed over here.
                if (so->_scene != this) continue;
                released.push_back(so->DetachFromParent());
                ReleaseObject(*so);
                so->SetSceneRecursive(nullptr);
            } else if (auto* c = dynamic_cast<Component*>(obj.get())) {
                ReleaseComponent(*c);
                if (SceneObject* o = c->_object) {
                    auto& list = o->_components;
                    list.erase(
                        std::remove_if(list.begin(), list.end(), [&](auto& x) { return x.get() == c; }),
                        list.end());
                }
                released.push_back(obj);
            }
        }
    }
    // Must come before released is cleared, because the sweep reads components that released may
    // be the last to own.
    CompactUpdateList();
    released.clear();  // the last owners go here, after every hook has run
}

// --- cloning ---

namespace detail {
// The originals of a clone in progress, each marked with its copy, and unmarked again when the clone
// is done (or fails), so a later clone never follows a stale mark. Main thread only, as cloning is.
struct CloneMarks {
    explicit CloneMarks(size_t count) { _marked.reserve(count); }
    ~CloneMarks() {
        for (const Object* o : _marked) const_cast<Object*>(o)->_cloneCopy = nullptr;
    }
    CloneMarks(const CloneMarks&) = delete;
    CloneMarks& operator=(const CloneMarks&) = delete;

    void Mark(const Object& original, Object& copy) {
        const_cast<Object&>(original)._cloneCopy = &copy;
        _marked.push_back(&original);
    }
    static Object* CopyOf(const Object& original) { return original._cloneCopy; }

private:
    std::vector<const Object*> _marked;
};
}  // namespace detail

namespace {
class RemapReflector final : public Reflector {
protected:
    void Reference(const char*, const RefSlot& slot) override {
        Object* target = slot.get(slot.field);
        if (!target) return;
        if (Object* copy = detail::CloneMarks::CopyOf(*target)) slot.set(slot.field, copy);
    }
    void ReferenceList(const char*, const RefListSlot& slot) override {
        size_t n = slot.size(slot.field);
        for (size_t i = 0; i < n; ++i) {
            Object* target = slot.get(slot.field, i);
            if (!target) continue;
            if (Object* copy = detail::CloneMarks::CopyOf(*target)) slot.set(slot.field, i, copy);
        }
    }
};

// Lists where each declared field lives and how it is copied, in declaration order.
class FieldCopies final : public Reflector {
public:
    struct Field {
        void* at;
        void (*copy)(void* to, const void* from);
    };
    explicit FieldCopies(std::vector<Field>& fields) : _fields(fields) { _fields.clear(); }

protected:
    void Value(const char*, const ValueSlot& s) override { _fields.push_back({s.field, s.type->copy}); }
    void Reference(const char*, const RefSlot& s) override { _fields.push_back({s.field, s.copy}); }
    void ReferenceList(const char*, const RefListSlot& s) override { _fields.push_back({s.field, s.copy}); }
    void AssetField(const char*, const AssetSlot& s) override { _fields.push_back({s.field, s.copy}); }
    void Injection(const InjectSlot& s) override { _fields.push_back({s.field, s.copy}); }

private:
    std::vector<Field>& _fields;
};

// A clone is a fresh component of the same type that takes the original's declared fields; what a
// type keeps undeclared (caches, contact sets, live physics) starts as in a new component.
std::shared_ptr<Component> CloneComponent(const Component& original, const std::string& objectName) {
    // typeid of a polymorphic reference gives the dynamic type, so the entry creates the derived
    // class.
    const auto* entry = ComponentRegistry::Find(typeid(original));
    if (!entry) {
        Log::Error("cannot clone component of type '" + std::string(typeid(original).name()) + "' on '" +
                   objectName + "': it is not registered");
        return nullptr;
    }
    std::shared_ptr<Component> copy = entry->create();
    // Reused between clones: a level load copies thousands of fields.
    static std::vector<FieldCopies::Field> from, to;
    {
        FieldCopies list(from);
        // Reflect only declares the fields here; nothing is written to the original.
        const_cast<Component&>(original).Reflect(list);
    }
    {
        FieldCopies list(to);
        copy->Reflect(list);
    }
    if (from.size() != to.size()) {
        Log::Error("cannot clone component '" + entry->name + "' on '" + objectName +
                   "': a copy declares other fields than the original");
        return copy;
    }
    // Fields are paired by position and their pointers are untyped, so a pair is copied only when
    // both sides use the same copy function; otherwise the new component keeps its own value.
    for (size_t i = 0; i < to.size(); ++i)
        if (to[i].copy == from[i].copy) to[i].copy(to[i].at, from[i].at);
    return copy;
}

std::shared_ptr<SceneObject> CopyTree(const SceneObject& src, detail::CloneMarks& marks,
                                      std::vector<Component*>& copies) {
    auto dst = std::make_shared<SceneObject>(src.Name());
    dst->SetTag(src.Tag());
    dst->SetLayer(src.Layer());
    marks.Mark(src, *dst);
    for (auto& c : src.Components()) {
        std::shared_ptr<Component> copy = CloneComponent(*c, src.Name());
        if (!copy) continue;
        copy->SetName(c->Name());
        copy->SetEnabled(c->Enabled());
        marks.Mark(*c, *copy);
        copies.push_back(copy.get());
        dst->AttachComponent(std::move(copy));
    }
    for (auto& child : src.Children()) dst->AddChild(CopyTree(*child, marks, copies));
    // Active flags last, so AddChild saw the copy active while it was being built.
    if (!src.ActiveSelf()) dst->SetActive(false);
    return dst;
}

// Objects and components in a tree: what the clone's map and list will hold.
size_t CountTree(const SceneObject& o, size_t& components) {
    // A parent with two children and three components on each of these objects returns 3 and adds
    // 9 to components.
    size_t objects = 1;
    components += o.Components().size();
    for (auto& child : o.Children()) objects += CountTree(*child, components);
    return objects;
}
}  // namespace

std::shared_ptr<SceneObject> Scene::CloneDetached(const SceneObject& original) {
    size_t components = 0;
    const size_t objects = CountTree(original, components);
    detail::CloneMarks marks(objects + components);
    std::vector<Component*> copies;
    copies.reserve(components);
    auto copy = CopyTree(original, marks, copies);
    RemapReflector remap;
    for (Component* c : copies) c->Reflect(remap);
    return copy;
}

SceneObject& Scene::Instantiate(const SceneObject& original, SceneObject* parent,
                                const std::function<void(SceneObject&)>& beforeAdd) {
    auto copy = CloneDetached(original);
    // The caller can adjust the copy here, before Add lets OnCreate and OnEnable run.
    if (beforeAdd) beforeAdd(*copy);
    return Add(std::move(copy), parent);
}

}  // namespace Platform
