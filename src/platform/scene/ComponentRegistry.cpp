#include "platform/scene/ComponentRegistry.h"

#include <map>

#include "platform/log/Log.h"
#include "platform/scene/Transform.h"

namespace Platform {
namespace {
struct Tables {
    std::map<std::string, ComponentRegistry::Entry, std::less<>> byName;
    std::map<std::type_index, std::string> nameByType;
};
Tables& Get() {
    static Tables tables;
    return tables;
}
}  // namespace

void ComponentRegistry::Add(Entry entry) {
    auto& t = Get();
    if (t.byName.count(entry.name)) {
        Log::Error("component type '" + entry.name + "' is registered twice");
        return;
    }
    t.nameByType[entry.type] = entry.name;
    std::string name = entry.name;
    t.byName.emplace(std::move(name), std::move(entry));
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) {
    auto& t = Get();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : &it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index type) {
    auto& t = Get();
    auto it = t.nameByType.find(type);
    return it == t.nameByType.end() ? nullptr : Find(it->second);
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [name, e] : Get().byName) out.push_back(name);
    return out;
}

PLATFORM_COMPONENT(Transform);

}  // namespace Platform
