// Lists the declared values of an enumeration. C++ cannot enumerate them itself, so an enum either
// specialises EnumValues with its values or is taken as 0..n-1 from its data names (EnumNames).
#pragma once
#include <algorithm>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/scene/EnumNames.h"

namespace Pellomar {

// Specialise for enums whose values are not 0..n-1: a static Get() returning an iterable of E.
template <class E>
struct EnumValues {
    static std::vector<E> Get() {
        std::vector<E> out;
        auto names = Platform::EnumNames<E>::Get();
        for (size_t i = 0; i < names.size(); ++i) out.push_back(static_cast<E>(i));
        return out;
    }
};

namespace EnumTools {

// Every declared value in ascending order of its number read as unsigned; the zero value is left out
// with excludeDefault.
template <class E>
requires std::is_enum_v<E> std::vector<E> GetValues(bool excludeDefault = true) {
    using U = std::make_unsigned_t<std::underlying_type_t<E>>;
    std::vector<E> values;
    for (E v : EnumValues<E>::Get())
        if (!excludeDefault || v != E{}) values.push_back(v);
    std::sort(values.begin(), values.end(), [](E a, E b) { return static_cast<U>(a) < static_cast<U>(b); });
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

}  // namespace EnumTools
}  // namespace Pellomar
