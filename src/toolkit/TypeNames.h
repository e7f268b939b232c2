// Readable names of component types for the toolkit's log lines and pool holders: the registered
// name when there is one, otherwise the demangled C++ name without its namespaces.
// It keeps no state of its own.
#pragma once
#include <string>
#include <typeindex>

namespace Pellomar {

std::string ShortTypeName(std::type_index type);

}  // namespace Pellomar
