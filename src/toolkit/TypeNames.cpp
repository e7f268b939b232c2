/*
 * Asks the component registry first and otherwise cuts the readable type name after its last "::"
 * outside angle brackets.
 */
#include "toolkit/TypeNames.h"

#include "platform/di/TypeName.h"
#include "platform/scene/ComponentRegistry.h"

namespace Pellomar {

std::string ShortTypeName(std::type_index type) {
    if (const auto* entry = Platform::ComponentRegistry::Find(type)) return entry->name;
    const std::string full = Platform::ReadableTypeName(type);
    // Strip namespaces, but not those inside template arguments.
    int depth = 0;
    size_t start = 0;
    // For a::B<c::D>, start becomes 3 at the first "::"; the inner one is met at depth 1 and
    // ignored, leaving B<c::D>.
    for (size_t i = 0; i < full.size(); ++i) {
        const char c = full[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') start = i + 2;
    }
    return full.substr(start);
}

}  // namespace Pellomar
