/*
 * Shelves inactive instances of one type and hands them out again. Pushing and pre-spawning append
 * to _items; popping first drops dead references, then takes from the end, and makes a new copy if
 * nothing is left. Instances that implement IPoolable are told of each step, and those made on
 * demand get the same spawn and pop calls as shelved ones.
 */
#include "toolkit/PoolEntry.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "toolkit/TypeNames.h"

namespace Pellomar::Pooling {

namespace {
Platform::SceneObject* MakeChild(const std::string& name, Platform::Transform* parent) {
    Platform::Scene* scene = parent ? parent->GetObject().GetScene() : Platform::Scene::Current();
    if (!scene) return nullptr;
    Platform::SceneObject& made = scene->CreateObject(name);
    if (parent) made.SetParent(&parent->GetObject(), false);
    return &made;
}

void Reparent(BaseBehaviour& item, Platform::Transform* parent) {
    item.GetObject().SetParent(parent ? &parent->GetObject() : nullptr, false);
}
}  // namespace

PoolEntry::PoolEntry(Platform::Transform* poolParent, std::type_index type) : _type(type) {
    Parent(poolParent);
}

Platform::Transform* PoolEntry::Parent(Platform::Transform* poolParent) {
    // An existing holder is kept even if another poolParent is passed; a null poolParent makes
    // this a plain getter.
    if (!_parent && poolParent) {
        if (Platform::SceneObject* holder = MakeChild(ShortTypeName(_type), poolParent))
            _parent = Platform::Ref<Platform::Transform>(&holder->GetTransform());
    }
    return _parent.Get();
}

void PoolEntry::LogNoTemplate() const {
    Platform::Log::Error("There is no prefab of type " + ShortTypeName(_type));
}

// Leaves _source alone, unlike the template overloads, so the fallback template does not change.
void PoolEntry::Spawn(int count) {
    BaseBehaviour* source = TemplateCatalog::Get(_type);
    if (!source) {
        LogNoTemplate();
        return;
    }
    SpawnFrom(source, count);
}

void PoolEntry::SpawnFrom(BaseBehaviour* source, int count) {
    for (int i = 0; i < count; ++i) {
        BaseBehaviour* made = ExtensionMethods::Copy(source, _parent.Get(), true);
        // The first failed copy ends the run; instances shelved before it remain. A count of zero
        // or less makes none.
        if (!made) return;
        made->GetObject().SetActive(false);
        if (auto* poolable = dynamic_cast<IPoolable*>(made)) poolable->OnSpawnForPooling();
        _items.push_back(Platform::Ref<BaseBehaviour>(made));
    }
}

void PoolEntry::Push(BaseBehaviour* item) {
    if (!item) {
        Platform::Log::Error("Trying to push null obj");
        return;
    }
    // Told first, while the item still has its old parent and active state. Each item should be
    // pushed once per pop, as the shelf does not look for duplicates.
    if (auto* poolable = dynamic_cast<IPoolable*>(item)) poolable->OnPushToPool();
    Reparent(*item, _parent.Get());
    item->GetObject().SetActive(false);
    _items.push_back(Platform::Ref<BaseBehaviour>(item));
}

BaseBehaviour* PoolEntry::Pop(Platform::Transform* parent, bool activate) {
    DropDestroyedItems();
    // With A, B and C shelved in that order, index 2 is taken and C comes out first.
    if (!_items.empty()) return PopAt(_items.size() - 1, parent, activate);
    BaseBehaviour* made = TemplateCatalog::GetCopy<BaseBehaviour>(_type, parent, activate);
    NotifyMadeAndPopped(made);
    return made;
}

// Needs a valid index to a live item, so callers run DropDestroyedItems before choosing one.
BaseBehaviour* PoolEntry::PopAt(size_t itemIndex, Platform::Transform* parent, bool activate) {
    BaseBehaviour* item = _items[itemIndex].Get();
    // Removed before the hook runs, so a hook that uses the pool again cannot be given this item,
    // nor shift the index still to be erased.
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(itemIndex));
    if (auto* poolable = dynamic_cast<IPoolable*>(item)) poolable->OnPopFromPool();
    Reparent(*item, parent);
    // Activated last, after the hook and under its new parent. Without activate the item stays
    // inactive, as it was shelved.
    if (activate) item->GetObject().SetActive(true);
    return item;
}

void PoolEntry::NotifyMadeAndPopped(BaseBehaviour* made) {
    // A null made, from a failed copy, casts to null and is passed over.
    if (auto* poolable = dynamic_cast<IPoolable*>(made)) {
        poolable->OnSpawnForPooling();
        poolable->OnPopFromPool();
    }
}

void PoolEntry::DropDestroyedItems() {
    // An instance destroyed while shelved (its scene went away) must never be handed out.
    std::erase_if(_items, [](const Platform::Ref<BaseBehaviour>& item) {
        BaseBehaviour* b = item.Get();
        return !b || b->IsDestroyed() || b->IsMarkedForDestruction() || !b->ObjectPtr() ||
               b->GetObject().IsMarkedForDestruction();
    });
}

}  // namespace Pellomar::Pooling
