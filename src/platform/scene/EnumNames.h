// Readable names of an enum's values in data files ("Hard" instead of 1). An enum opts in by
// specialising EnumNames; the names are listed in value order starting at 0.
#pragma once
#include <span>

namespace Platform {

template <class E>
struct EnumNames {
    static std::span<const char* const> Get() { return {}; }
};

}  // namespace Platform
