/*
 * Turns a type into log text, with the C++ runtime's demangler or, under Emscripten, a small
 * one-pass reader. DemangleSimpleName handles the N...E wrapper and the std prefix, while
 * ReadSourceName takes each length-prefixed piece and advances the shared position. A name that
 * can't be read to its end gives nothing, and ReadableTypeName falls back to the mangled text.
 */
#include "platform/di/TypeName.h"

#include <cctype>
#include <cstdlib>

#ifndef __EMSCRIPTEN__
#include <cxxabi.h>
#endif

namespace Platform {

namespace {
// Reads one <source-name> (a length, then that many characters) at `at`, appending it to `out`.
bool ReadSourceName(std::string_view text, size_t& at, std::string& out) {
    size_t length = 0;
    const size_t start = at;
    // Six digits at most, so a long run of digits can't overflow the length.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < 6)
        length = length * 10 + static_cast<size_t>(text[at++] - '0');
    if (at == start || length == 0 || length > text.size() - at) return false;
    const std::string_view name = text.substr(at, length);
    at += length;
    out += name == "_GLOBAL__N_1" ? std::string_view("(anonymous namespace)") : name;
    return true;
}
}  // namespace

std::optional<std::string> DemangleSimpleName(std::string_view text) {
    std::string out;
    size_t at = 0;
    const bool nested = !text.empty() && text[0] == 'N';
    if (nested) ++at;
    if (text.substr(at, 2) == "St") {
        out = "std::";
        at += 2;
    }
    if (!ReadSourceName(text, at, out)) return std::nullopt;
    if (nested) {
        while (at < text.size() && text[at] != 'E') {
            out += "::";
            if (!ReadSourceName(text, at, out)) return std::nullopt;
        }
        if (at >= text.size()) return std::nullopt;
        ++at;
    }
    // Leftover text means a form this reader doesn't know: "3FooIiE" stops after Foo, so nothing
    // is returned.
    if (at != text.size()) return std::nullopt;
    return out;
}

std::string ReadableTypeName(std::type_index type) {
    const char* mangled = type.name();
#ifdef __EMSCRIPTEN__
    return DemangleSimpleName(mangled).value_or(mangled);
#else
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates its result with malloc; freeing null after a failure does nothing.
    std::free(demangled);
    return out;
#endif
}

}  // namespace Platform
