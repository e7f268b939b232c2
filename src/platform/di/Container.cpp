/*
 * Turns requested types into shared instances and hands them to the injection slots an object
 * reports while it is reflected. InjectErased runs the object's reflect hook against an Injector,
 * and each slot reported there comes back through ResolveErased. That lookup may run a maker,
 * which receives the container and can therefore resolve further types before the first request
 * returns. The current container is one shared pointer for the whole process; the other methods
 * work on the container they are called on.
 */
#include "platform/di/Container.h"

#include "platform/di/TypeName.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"

namespace Platform {

namespace {
// A local static is built on first use, so code running during static initialisation can already
// call this.
std::shared_ptr<Container>& CurrentContainer() {
    static std::shared_ptr<Container> current;
    return current;
}

class Injector final : public Reflector {
public:
    Injector(std::function<std::shared_ptr<void>(std::type_index)> resolve) : _resolve(std::move(resolve)) {}

protected:
    void Injection(const InjectSlot& slot) override {
        if (auto value = _resolve(slot.type)) slot.set(slot.field, value);
    }

private:
    std::function<std::shared_ptr<void>(std::type_index)> _resolve;
};
}  // namespace

std::shared_ptr<void> Container::ResolveErased(std::type_index type, std::type_index neededBy) {
    auto it = _bindings.find(type);
    // Names are spelled out only for an error line: demangling costs more than the lookup itself.
    const auto suffix = [neededBy] {
        return neededBy == typeid(void) ? std::string()
                                        : " (injected into '" + ReadableTypeName(neededBy) + "')";
    };
    if (it == _bindings.end()) {
        Log::Error("injection: no binding for type '" + ReadableTypeName(type) + "'" + suffix());
        return nullptr;
    }
    Binding& b = it->second;
    if (b.isWeak) {
        auto value = b.weak.lock();
        if (!value)
            Log::Error("injection: the instance bound for type '" + ReadableTypeName(type) +
                       "' was destroyed" + suffix());
        return value;
    }
    if (!b.strong && b.make) {
        // If A's maker resolves B and B's maker resolves A, the second request for A finds the
        // flag set and gets null instead of recursing without end.
        if (b.resolving) {
            Log::Error("injection: type '" + ReadableTypeName(type) + "' depends on itself" + suffix());
            return nullptr;
        }
        b.resolving = true;
        auto make = b.make;  // the maker may rebind, which would replace the binding under us
        auto made = make(*this);
        // Looked up afresh because the maker may have unbound the type, leaving b dangling.
        auto again = _bindings.find(type);
        if (again != _bindings.end()) {
            again->second.resolving = false;
            // An instance bound by the maker itself wins over made, though this caller still
            // receives made. A null result leaves strong empty, so the next request runs the maker
            // again.
            if (!again->second.strong && !again->second.isWeak) again->second.strong = made;
        }
        return made;
    }
    return b.strong;
}

void Container::InjectErased(const std::function<void(Reflector&)>& reflect, std::type_index targetType) {
    Injector injector([this, targetType](std::type_index type) { return ResolveErased(type, targetType); });
    reflect(injector);
}

void Container::InjectGameObject(SceneObject& root) {
    root.ForEachInHierarchy([this](SceneObject& o) {
        // A copy: injection never changes the component list, but a reflect hook must not be trusted to.
        auto components = o.Components();
        for (auto& c : components)
            if (!dynamic_cast<Transform*>(c.get())) Inject(*c);
    });
}

SceneObject* Container::Instantiate(const SceneObject& original, SceneObject* parent, Scene* scene) {
    if (!scene) scene = parent && parent->GetScene() ? parent->GetScene() : Scene::Current();
    if (!scene) {
        Log::Error("injection: cannot instantiate '" + original.Name() + "' without a scene");
        return nullptr;
    }
    return &scene->Instantiate(original, parent, [this](SceneObject& copy) { InjectGameObject(copy); });
}

Container* Container::Current() { return CurrentContainer().get(); }
void Container::SetCurrent(std::shared_ptr<Container> container) {
    CurrentContainer() = std::move(container);
}

}  // namespace Platform
