// One declaration per component type of the fields that data fill, clones remap and the container
// injects. A Reflector visits them through type-erased slots; it owns no values itself.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/ValueType.h"

namespace Platform {

class DataAsset;

// A plain value; its ValueType says how to read, write and copy it.
struct ValueSlot {
    void* field;
    const ValueType* type;

    template <class T>
    static ValueSlot Of(T& v) {
        return {&v, &TypeOf<T>()};
    }
};

namespace detail {
template <class T>
void CopyAs(void* to, const void* from) {
    *static_cast<T*>(to) = *static_cast<const T*>(from);
}

// Resolves an object named in data to what a Ref<T> can hold: the object, its transform or a component.
template <class T>
T* ResolveTarget(Object* target) {
    if (!target) return nullptr;
    if (auto* t = dynamic_cast<T*>(target)) return t;
    SceneObject* so = dynamic_cast<SceneObject*>(target);
    if (!so)
        if (auto* c = dynamic_cast<Component*>(target)) so = c->ObjectPtr();
    if (!so) return nullptr;
    if constexpr (std::is_same_v<T, Transform>) {
        return &so->GetTransform();
    } else if constexpr (std::is_base_of_v<Component, T>) {
        return so->GetComponent<T>();
    } else {
        return nullptr;
    }
}
}  // namespace detail

// A single weak reference to a scene object or component.
struct RefSlot {
    void* field;
    Object* (*get)(const void* field);
    // Points the reference at target (an object resolves to its component of the right type);
    // false when target has nothing of that type.
    bool (*set)(void* field, Object* target);
    const char* typeName;
    void (*copy)(void* to, const void* from);

    template <class T>
    static RefSlot Of(Ref<T>& r) {
        return {&r, [](const void* f) -> Object* { return static_cast<const Ref<T>*>(f)->Get(); },
                [](void* f, Object* target) {
                    T* t = detail::ResolveTarget<T>(target);
                    *static_cast<Ref<T>*>(f) = Ref<T>(t);
                    return t != nullptr || target == nullptr;
                },
                typeid(T).name(), &detail::CopyAs<Ref<T>>};
    }
};

// An ordered list of weak references.
struct RefListSlot {
    void* field;
    size_t (*size)(const void* field);
    Object* (*get)(const void* field, size_t index);
    void (*resize)(void* field, size_t size);
    bool (*set)(void* field, size_t index, Object* target);
    void (*copy)(void* to, const void* from);

    template <class T>
    static RefListSlot Of(std::vector<Ref<T>>& list) {
        using L = std::vector<Ref<T>>;
        return {&list,
                [](const void* f) { return static_cast<const L*>(f)->size(); },
                [](const void* f, size_t i) -> Object* { return (*static_cast<const L*>(f))[i].Get(); },
                [](void* f, size_t n) { static_cast<L*>(f)->resize(n); },
                [](void* f, size_t i, Object* target) {
                    T* t = detail::ResolveTarget<T>(target);
                    (*static_cast<L*>(f))[i] = Ref<T>(t);
                    return t != nullptr || target == nullptr;
                },
                &detail::CopyAs<L>};
    }
};

// A data asset field (or list of them), written in data as an asset path.
// Plain functions of the field (as in InjectSlot below), not std::functions.
struct AssetSlot {
    bool (*load)(void* field, const std::string& path);    // loads and stores; false on failure
    std::vector<std::string> (*paths)(const void* field);  // the paths currently held
    void (*clear)(void* field);
    bool isList;
    void* field;
    void (*copy)(void* to, const void* from);
};

// A field the injection container fills by type.
// Plain functions of the field rather than std::functions: a wrapper class per injected type and
// per kind of field adds up to hundreds of functions in every build.
struct InjectSlot {
    std::type_index type;
    void (*set)(void* field, const std::shared_ptr<void>& value);
    void* field;
    void (*copy)(void* to, const void* from);
};

// Defined in platform/assets/AssetSlots.h, which every data asset's header includes.
template <class T>
AssetSlot MakeAssetSlot(std::shared_ptr<T>& field);
template <class T>
AssetSlot MakeAssetListSlot(std::vector<std::shared_ptr<T>>& field);

// The slot maker of an asset type that a lower layer's record names but cannot see (Reflector::LateAsset):
// the type's own layer sets it at start. A program without that layer has no such field.
template <class T>
struct LateAssetSlot {
    static inline AssetSlot (*Make)(std::shared_ptr<T>& field) = nullptr;
};

class Reflector {
public:
    virtual ~Reflector() = default;

    template <class T>
    void Field(const char* name, T& value) {
        Value(name, ValueSlot::Of(value));
    }
    template <class T>
    void Ref(const char* name, Platform::Ref<T>& ref) {
        Reference(name, RefSlot::Of(ref));
    }
    template <class T>
    void Refs(const char* name, std::vector<Platform::Ref<T>>& list) {
        ReferenceList(name, RefListSlot::Of(list));
    }
    template <class T>
    void Asset(const char* name, std::shared_ptr<T>& asset) {
        AssetField(name, MakeAssetSlot(asset));
    }
    template <class T>
    void Assets(const char* name, std::vector<std::shared_ptr<T>>& assets) {
        AssetField(name, MakeAssetListSlot(assets));
    }
    // An asset field whose type is only declared here (see LateAssetSlot).
    template <class T>
    void LateAsset(const char* name, std::shared_ptr<T>& asset) {
        if (LateAssetSlot<T>::Make) AssetField(name, LateAssetSlot<T>::Make(asset));
    }
    // An injected component (held weakly) or an injected shared service or asset.
    template <class T>
    void Inject(Platform::Ref<T>& ref) {
        Injection(InjectSlot{typeid(T),
                             [](void* field, const std::shared_ptr<void>& p) {
                                 *static_cast<Platform::Ref<T>*>(field) =
                                     Platform::Ref<T>(std::shared_ptr<T>(p, static_cast<T*>(p.get())));
                             },
                             &ref, &detail::CopyAs<Platform::Ref<T>>});
    }
    template <class T>
    void Inject(std::shared_ptr<T>& ptr) {
        Injection(InjectSlot{typeid(T),
                             [](void* field, const std::shared_ptr<void>& p) {
                                 *static_cast<std::shared_ptr<T>*>(field) =
                                     std::shared_ptr<T>(p, static_cast<T*>(p.get()));
                             },
                             &ptr, &detail::CopyAs<std::shared_ptr<T>>});
    }

protected:
    virtual void Value(const char*, const ValueSlot&) {}
    virtual void Reference(const char*, const RefSlot&) {}
    virtual void ReferenceList(const char*, const RefListSlot&) {}
    virtual void AssetField(const char*, const AssetSlot&) {}
    virtual void Injection(const InjectSlot&) {}
};

}  // namespace Platform
