// What reflected code needs to know about a field's C++ type, as one constant table per type:
// its kind, how to copy it, and how to reach the number, list items or record fields inside it.
// Reading and writing JSON work on these tables out of line (platform/scene/Json.h), so declaring a
// field pulls in no JSON code. Records are types with a `template <class V> void Fields(V& v)`.
#pragma once
#include <cstddef>
#include <glm/fwd.hpp>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene/EnumNames.h"

namespace Platform {

struct ValueType;

// Receives the fields of a record, in the order its Fields() lists them.
class RecordVisitor {
public:
    virtual void Field(const char* name, void* field, const ValueType& type) = 0;
    // True while the fields are being filled from data, so a record can tidy up what it read.
    virtual bool Reads() const { return false; }

protected:
    ~RecordVisitor() = default;
};

enum class ValueKind : unsigned char {
    Bool,
    Integer,
    Floating,
    String,
    Enum,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    List,
    Record
};

struct ValueType {
    ValueKind kind;
    void (*copy)(void* to, const void* from);
    // Integer and Enum.
    long long (*getInteger)(const void* field) = nullptr;
    void (*setInteger)(void* field, long long value) = nullptr;
    std::span<const char* const> (*enumNames)() = nullptr;
    // Floating.
    double (*getFloating)(const void* field) = nullptr;
    void (*setFloating)(void* field, double value) = nullptr;
    // List: a std::vector of items of one type; a list is read into a fresh one and kept only whole.
    const ValueType& (*item)() = nullptr;
    size_t (*size)(const void* list) = nullptr;
    void (*resize)(void* list, size_t size) = nullptr;
    void* (*at)(void* list, size_t index) = nullptr;
    void* (*create)() = nullptr;
    void (*destroy)(void* list) = nullptr;
    // Record.
    void (*visit)(void* record, RecordVisitor& visitor) = nullptr;
};

namespace detail {
template <class T>
concept HasFields = requires(T& t, int& visitor) {
    t.Fields(visitor);
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

struct RecordAdapter;
}  // namespace detail

template <class T>
const ValueType& TypeOf();

namespace detail {
struct RecordAdapter {
    RecordVisitor& visitor;
    bool Reads() const { return visitor.Reads(); }
    template <class V>
    void operator()(const char* name, V& field) {
        visitor.Field(name, &field, TypeOf<V>());
    }
};

template <class T>
ValueType MakeValueType() {
    ValueType t{ValueKind::Bool,
                [](void* to, const void* from) { *static_cast<T*>(to) = *static_cast<const T*>(from); }};
    if constexpr (std::is_same_v<T, bool>) {
        t.kind = ValueKind::Bool;
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        t.kind = std::is_enum_v<T> ? ValueKind::Enum : ValueKind::Integer;
        t.getInteger = [](const void* f) { return static_cast<long long>(*static_cast<const T*>(f)); };
        t.setInteger = [](void* f, long long v) { *static_cast<T*>(f) = static_cast<T>(v); };
        if constexpr (std::is_enum_v<T>) t.enumNames = [] { return EnumNames<T>::Get(); };
    } else if constexpr (std::is_floating_point_v<T>) {
        t.kind = ValueKind::Floating;
        t.getFloating = [](const void* f) { return static_cast<double>(*static_cast<const T*>(f)); };
        t.setFloating = [](void* f, double v) { *static_cast<T*>(f) = static_cast<T>(v); };
    } else if constexpr (std::is_same_v<T, std::string>) {
        t.kind = ValueKind::String;
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        t.kind = ValueKind::Vec2;
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        t.kind = ValueKind::Vec3;
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        t.kind = ValueKind::Vec4;
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        t.kind = ValueKind::Quat;
    } else if constexpr (IsVector<T>::value) {
        using Item = typename T::value_type;
        t.kind = ValueKind::List;
        t.item = []() -> const ValueType& { return TypeOf<Item>(); };
        t.size = [](const void* l) { return static_cast<const T*>(l)->size(); };
        t.resize = [](void* l, size_t n) { static_cast<T*>(l)->resize(n); };
        t.at = [](void* l, size_t i) -> void* { return &(*static_cast<T*>(l))[i]; };
        t.create = []() -> void* { return new T(); };
        t.destroy = [](void* l) { delete static_cast<T*>(l); };
    } else if constexpr (HasFields<T>) {
        t.kind = ValueKind::Record;
        t.visit = [](void* r, RecordVisitor& v) {
            RecordAdapter adapter{v};
            static_cast<T*>(r)->Fields(adapter);
        };
    } else {
        static_assert(sizeof(T) == 0, "no JSON conversion for this field type");
    }
    return t;
}
}  // namespace detail

// One table per type for the whole program, so equal addresses mean an equal type.
template <class T>
const ValueType& TypeOf() {
    static const ValueType type = detail::MakeValueType<T>();
    return type;
}

}  // namespace Platform
