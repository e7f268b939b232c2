// The process-wide object pool keyed by component type: inactive instances wait under an inactive
// "Pool" root, one holder per type, and are handed out again; an empty shelf clones from the template
// catalogue. It owns the registry of entries; popped instances belong to whoever popped them.
#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/BaseBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "toolkit/PoolEntry.h"
#include "toolkit/PoolInterfaces.h"

namespace Pellomar::Pooling {

class Pool {
public:
    template <class T>
    using Predicate = std::function<bool(T*)>;

    // Makes a new inactive "Pool" root under root (none: the current scene's top level).
    static void Init(Platform::Transform* root);

    // --- filling ---
    static void Spawn(std::type_index type, int count);
    static void Spawn(const std::vector<std::pair<std::type_index, int>>& entries);
    // A count of 1 means "the template's InitCount()" when obj implements IPoolableSetup.
    template <class T>
    requires std::is_base_of_v<BaseBehaviour, T>
    static void Spawn(T* obj, int count = 1) {
        if (count == 1)
            if (auto* setup = dynamic_cast<IPoolableSetup*>(obj)) count = setup->InitCount();
        if (!obj) {
            // An absent template has no run-time type to shelve it under.
            SpawnNull();
            return;
        }
        const BaseBehaviour& asBase = *obj;
        GetPoolEntry(typeid(asBase), true)->Spawn(obj, count);
    }
    template <class T>
    static void Spawn(int count = 1, const Predicate<T>& predicate = {}) {
        GetPoolEntry(typeid(T), true)->template Spawn<T>(count, predicate);
    }

    // --- taking out ---
    template <class T>
    static T* Pop(Platform::Transform* parent, bool activate = true) {
        return GetPoolEntry(typeid(T), true)->template Pop<T>(parent, {}, activate);
    }
    // Any callable taking a T* (a lambda would otherwise also convert to the bool of the form above).
    template <class T, class F>
    requires(std::is_invocable_r_v<bool, F&, T*> &&
             !std::is_same_v<std::decay_t<F>, bool>) static T* Pop(Platform::Transform* parent, F&& predicate,
                                                                   bool activate = true) {
        return GetPoolEntry(typeid(T), true)
            ->template Pop<T>(parent, Predicate<T>(std::forward<F>(predicate)), activate);
    }
    static BaseBehaviour* Pop(std::type_index type, Platform::Transform* parent, bool activate = true);

    // --- returning ---
    // Shelved under T, whatever the item's run-time type.
    template <class T>
    static void PushToPool(T* item) {
        GetPoolEntry(typeid(T), true)->Push(item);
    }
    static void PushToPool(BaseBehaviour* item, std::type_index type);
    template <class T>
    static void PushAllToPoolAndClear(std::vector<T*>& list) {
        PoolEntry* entry = GetPoolEntry(typeid(T), true);
        for (T* item : list) entry->Push(item);
        list.clear();
    }

    // --- inspection ---
    static Platform::Transform* Root();
    // The entry for type, or none when there is none yet.
    static PoolEntry* FindEntry(std::type_index type) { return GetPoolEntry(type, false); }
    // Forgets every entry and the root, for a fresh start between tests. The pooled objects go with
    // the scene that holds them.
    static void ResetForTests();

private:
    static PoolEntry* GetPoolEntry(std::type_index type, bool createIfNotExists);
    static void SpawnNull();

    static Platform::Ref<Platform::Transform> _parent;
    static std::vector<std::unique_ptr<PoolEntry>> _entries;
};

}  // namespace Pellomar::Pooling
