/*
 * Calls a method by name: a finder goes through the object's ReflectMethods, keeps the matching
 * callback, and that callback then runs with the arguments.
 */
#include "core/ReflectionsExtensions.h"

namespace Pellomar::Extensions::detail {
namespace {
class MethodFinder final : public MethodReflector {
public:
    explicit MethodFinder(std::string_view name) : _name(name) {}
    std::function<std::any(const MethodArgs&)> Found;

    void Method(const char* name, std::function<std::any(const MethodArgs&)> call) override {
        // The first declaration of a name wins; later duplicates are ignored.
        if (!Found && _name == name) Found = std::move(call);
    }

private:
    std::string_view _name;
};
}  // namespace

std::optional<std::any> CallMethod(void*, ReflectedMethods* methods, std::string_view name,
                                   const MethodArgs& args) {
    if (!methods) return std::nullopt;
    MethodFinder finder(name);
    methods->ReflectMethods(finder);
    // An empty optional means no such method, distinct from a method that returned an empty
    // std::any.
    if (!finder.Found) return std::nullopt;
    return finder.Found(args);
}

}  // namespace Pellomar::Extensions::detail
