// Readable C++ type names for log lines: "Vantrel::Levels::Level" for a type_info's mangled name.
// The full demangler of the C++ runtime is large, and the browser download carries only what the
// game calls: there a small reader of the common names (classes, nested names, the anonymous
// namespace) stands in for it, and any other name is shown as the compiler spells it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace Platform {

std::string ReadableTypeName(std::type_index type);

// The readable form of a mangled class name made of plain and nested names only ("N7Vantrel5LevelE"),
// or nothing for anything else (templates, functions, builtin types).
std::optional<std::string> DemangleSimpleName(std::string_view mangled);

}  // namespace Platform
