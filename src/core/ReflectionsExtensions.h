// Named access to members that a type does not expose: fields by the names its Reflect declares them
// under, and methods by the names its ReflectMethods declares. An unknown name or a different type is
// ignored (reads give the type's default); nothing is found outside those declarations.
#pragma once
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Reflect.h"

namespace Pellomar::Extensions {

using MethodArgs = std::vector<std::any>;

// Collects the methods a type offers by name; the callbacks capture the object itself.
class MethodReflector {
public:
    virtual ~MethodReflector() = default;
    virtual void Method(const char* name, std::function<std::any(const MethodArgs&)> call) = 0;
};

// Implemented by types whose methods can be called by name.
class ReflectedMethods {
public:
    virtual ~ReflectedMethods() = default;
    virtual void ReflectMethods(MethodReflector&) {}
};

namespace detail {
// Finds the first field declared under a name.
class NamedField final : public Platform::Reflector {
public:
    explicit NamedField(std::string_view name) : _name(name) {}
    std::optional<Platform::ValueSlot> FoundValue;
    std::optional<Platform::RefSlot> FoundRef;

protected:
    void Value(const char* name, const Platform::ValueSlot& slot) override {
        if (!FoundValue && !FoundRef && _name == name) FoundValue = slot;
    }
    void Reference(const char* name, const Platform::RefSlot& slot) override {
        if (!FoundValue && !FoundRef && _name == name) FoundRef = slot;
    }

private:
    std::string_view _name;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Platform::Ref<T>> : std::true_type {
    using Target = T;
};

template <class TObj>
NamedField FindField(TObj& obj, std::string_view name) {
    NamedField finder(name);
    obj.Reflect(finder);
    return finder;
}

template <class T>
bool SlotHoldsType(const Platform::ValueSlot& slot) {
    return slot.type == &Platform::TypeOf<T>();
}

std::optional<std::any> CallMethod(void* obj, ReflectedMethods* methods, std::string_view name,
                                   const MethodArgs& args);
}  // namespace detail

namespace ReflectionsExtensions {

// The field's value when a field of that name holds a T; T's default otherwise.
template <class T, class TObj>
T GetPrivateValue(TObj* obj, std::string_view fieldName) {
    if (!obj) return T{};
    auto found = detail::FindField(*obj, fieldName);
    if constexpr (detail::IsRef<T>::value) {
        using Target = typename detail::IsRef<T>::Target;
        if (found.FoundRef && std::string_view(found.FoundRef->typeName) == typeid(Target).name())
            return T(dynamic_cast<Target*>(found.FoundRef->get(found.FoundRef->field)));
    } else {
        if (found.FoundValue && detail::SlotHoldsType<T>(*found.FoundValue))
            return *static_cast<T*>(found.FoundValue->field);
    }
    return T{};
}

// Stores value when a field of that name holds a T; nothing otherwise.
template <class T, class TObj>
void SetPrivateValue(TObj* obj, std::string_view fieldName, const T& value) {
    if (!obj) return;
    auto found = detail::FindField(*obj, fieldName);
    if constexpr (detail::IsRef<T>::value) {
        using Target = typename detail::IsRef<T>::Target;
        if (found.FoundRef && std::string_view(found.FoundRef->typeName) == typeid(Target).name())
            found.FoundRef->set(found.FoundRef->field, value.Get());
    } else {
        if (found.FoundValue && detail::SlotHoldsType<T>(*found.FoundValue))
            *static_cast<T*>(found.FoundValue->field) = value;
    }
}

template <class TObj>
ReflectedMethods* MethodsOf(TObj* obj) {
    if constexpr (std::is_base_of_v<ReflectedMethods, TObj>)
        return obj;
    else if constexpr (std::is_polymorphic_v<TObj>)
        return dynamic_cast<ReflectedMethods*>(obj);
    else
        return nullptr;
}

// Calls the method of that name with parameters; nothing when there is none.
template <class TObj>
void InvokePrivateMethod(TObj* obj, std::string_view methodName, const MethodArgs& parameters = {}) {
    if (!obj) return;
    detail::CallMethod(obj, MethodsOf(obj), methodName, parameters);
}

// The same, returning the result as T; a missing method or a result of another type gives T's default.
template <class T, class TObj>
T InvokePrivateMethod(TObj* obj, std::string_view methodName, const MethodArgs& parameters = {}) {
    if (!obj) return T{};
    auto result = detail::CallMethod(obj, MethodsOf(obj), methodName, parameters);
    if (!result) return T{};
    if (const T* value = std::any_cast<T>(&*result)) return *value;
    return T{};
}

}  // namespace ReflectionsExtensions
}  // namespace Pellomar::Extensions
