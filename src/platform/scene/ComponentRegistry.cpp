#include "platform/scene/ComponentRegistry.h"

#include <map>
#include <unordered_map>

#include "platform/log/Log.h"
#include "platform/scene/Transform.h"

namespace Platform {
namespace {
struct Tables {
    std::map<std::string, ComponentRegistry::Entry, std::less<>> byName;
    std::map<std::type_index, std::string> nameByType;
    // Entries by the address of the registered type's type_info. A type's type_info may exist more than
    // once across shared objects; those fall back to nameByType.
    std::unordered_map<const std::type_info*, const ComponentRegistry::Entry*> byInfo;
};
Tables& Get() {
    static Tables tables;
    return tables;
}
}  // namespace

bool ComponentRegistry::Add(const char* typeName, const std::type_info& info,
                            std::shared_ptr<Component> (*create)()) {
    auto& t = Get();
    Entry entry{typeName, std::type_index(info), create};
    if (t.byName.count(entry.name)) {
        Log::Error("component type '" + entry.name + "' is registered twice");
        return true;
    }
    t.nameByType[entry.type] = entry.name;
    std::string name = entry.name;
    // Map nodes never move, so the entry's address stays valid for the table by type_info.
    t.byInfo[&info] = &t.byName.emplace(std::move(name), std::move(entry)).first->second;
    return true;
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

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::type_info& type) {
    auto& t = Get();
    if (auto it = t.byInfo.find(&type); it != t.byInfo.end()) return it->second;
    return Find(std::type_index(type));
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [name, e] : Get().byName) out.push_back(name);
    return out;
}

PLATFORM_COMPONENT(Transform);

}  // namespace Platform
