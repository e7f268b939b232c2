// One type's shelf in the object pool: its holder object under the pool root, the inactive instances
// waiting there (a stack, last in first out) and the fallback template set by a pre-spawn from an
// instance. It hands instances out and takes them back; it does not own the pool root.
#pragma once
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/BaseBehaviour.h"
#include "core/ExtensionMethods.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "toolkit/PoolInterfaces.h"
#include "toolkit/TemplateCatalog.h"

namespace Pellomar::Pooling {

class PoolEntry {
public:
    template <class T>
    using Predicate = std::function<bool(T*)>;

    PoolEntry(Platform::Transform* poolParent, std::type_index type);

    std::type_index Type() const { return _type; }
    // The holder object named after the type; made again under poolParent when it was destroyed
    // (the scene that held it was unloaded), so returned instances never land outside the pool.
    Platform::Transform* Parent(Platform::Transform* poolParent = nullptr);
    int Count() const { return static_cast<int>(_items.size()); }
    BaseBehaviour* Source() const { return _source.Get(); }

    // Pre-spawns count instances of the catalogue's template of type T (filtered by predicate).
    template <class T>
    void Spawn(int count, const Predicate<T>& predicate = {}) {
        T* source = TemplateCatalog::Get<T>(predicate);
        if (!source) {
            LogNoTemplate();
            return;
        }
        _source = Platform::Ref<BaseBehaviour>(static_cast<BaseBehaviour*>(source));
        SpawnFrom(source, count);
    }
    // Pre-spawns count instances of the catalogue's template of the entry's own type.
    void Spawn(int count);
    // Pre-spawns count instances of source, which becomes the fallback template.
    template <class T>
    void Spawn(T* source, int count) {
        _source = Platform::Ref<BaseBehaviour>(static_cast<BaseBehaviour*>(source));
        SpawnFrom(source, count);
    }

    // Logs "Trying to push null obj" when item is absent.
    void Push(BaseBehaviour* item);

    template <class T>
    T* Pop(Platform::Transform* parent, const Predicate<T>& predicate = {}, bool activate = true) {
        DropDestroyedItems();
        for (size_t i = _items.size(); i-- > 0;) {
            T* t = dynamic_cast<T*>(_items[i].Get());
            if (!t || (predicate && !predicate(t))) continue;
            return dynamic_cast<T*>(PopAt(i, parent, activate));
        }
        T* made = TemplateCatalog::GetCopy<T>(parent, predicate, activate);
        if (!made) {
            if (auto* source = dynamic_cast<T*>(_source.Get()))
                made = ExtensionMethods::Copy(source, parent, activate);
        }
        NotifyMadeAndPopped(made);
        return made;
    }
    // Without a predicate and without the fallback template.
    BaseBehaviour* Pop(Platform::Transform* parent, bool activate);

private:
    void SpawnFrom(BaseBehaviour* source, int count);
    BaseBehaviour* PopAt(size_t itemIndex, Platform::Transform* parent, bool activate);
    void NotifyMadeAndPopped(BaseBehaviour* made);
    void DropDestroyedItems();
    void LogNoTemplate() const;

    std::type_index _type;
    Platform::Ref<BaseBehaviour> _source;
    std::vector<Platform::Ref<BaseBehaviour>> _items;
    Platform::Ref<Platform::Transform> _parent;
};

}  // namespace Pellomar::Pooling
