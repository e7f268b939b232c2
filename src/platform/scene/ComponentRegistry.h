// Component types by name: how data files and clones create them. Each type registers once with
// PLATFORM_COMPONENT(Type) in its .cpp; the registry owns nothing but the factories. A clone is made
// fresh and then takes the original's declared fields (Scene), so no type needs a copy constructor.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/scene/Component.h"

namespace Platform {

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type;
        // A plain function, not a std::function: each registered type would otherwise carry a
        // wrapper class of its own with half a dozen functions, over a hundred types in every build.
        std::shared_ptr<Component> (*create)();
    };

    template <class T>
    static std::shared_ptr<Component> Create() {
        return std::make_shared<T>();
    }

    // Each registration is one call: the entry is made inside Add, not at every registering site
    // (well over a hundred of them run at start).
    template <class T>
    static bool Register(const char* name) {
        static_assert(std::is_base_of_v<Component, T>);
        return Add(name, typeid(T), &Create<T>);
    }

    static const Entry* Find(std::string_view name);
    static const Entry* Find(std::type_index type);
    // The same for a live component's dynamic type: a pointer lookup, as cloning asks it per component.
    static const Entry* Find(const std::type_info& type);
    static std::vector<std::string> Names();

private:
    static bool Add(const char* name, const std::type_info& info, std::shared_ptr<Component> (*create)());
};

}  // namespace Platform

#define PLATFORM_CONCAT_INNER(a, b) a##b
#define PLATFORM_CONCAT(a, b) PLATFORM_CONCAT_INNER(a, b)
// Registers a component type under its unqualified name; use inside the type's namespace in its .cpp.
#define PLATFORM_COMPONENT(Type)                                                          \
    [[maybe_unused]] static const bool PLATFORM_CONCAT(registered_component_, __LINE__) = \
        ::Platform::ComponentRegistry::Register<Type>(#Type)
