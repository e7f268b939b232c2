// The injection container: bindings from a requested type to an instance, a single container-made
// instance or a factory, and the filling of every r.Inject(...) slot of reflected objects and trees.
// It owns container-made instances; bound scene objects and components stay owned by their tree.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "platform/di/Factory.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

class Scene;

namespace detail {
template <class T>
concept Reflectable = requires(T& t, Reflector& r) {
    t.Reflect(r);
};
}  // namespace detail

class Container {
public:
    Container() = default;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // A later Bind for the same type replaces the earlier binding (and drops its single instance).
    template <class T>
    class Binder {
    public:
        // Components and scene objects are held weakly: a destroyed one resolves to nothing.
        void FromInstance(const std::shared_ptr<T>& instance) { _c.BindInstance<T>(instance); }
        void FromInstance(T& instance) requires std::is_base_of_v<Object, T> {
            _c.BindInstance<T>(std::static_pointer_cast<T>(
                std::const_pointer_cast<Object>(static_cast<const Object&>(instance).shared_from_this())));
        }
        void FromInstance(const Ref<T>& instance) requires std::is_base_of_v<Object, T> {
            _c.BindInstance<T>(instance.Lock());
        }
        // One instance, made by the container on the first request and injected itself. A constructor
        // taking the container is preferred over the default one.
        void AsSingle() {
            static_assert(std::is_constructible_v<T, Container&> || std::is_default_constructible_v<T>,
                          "AsSingle needs a constructor taking Container& or a default constructor");
            _c.BindMaker<T>([](Container& c) {
                std::shared_ptr<T> made;
                if constexpr (std::is_constructible_v<T, Container&>)
                    made = std::make_shared<T>(c);
                else
                    made = std::make_shared<T>();
                if constexpr (detail::Reflectable<T>) c.Inject(*made);
                return made;
            });
        }
        // One instance, made on the first request by the given method.
        void FromMethod(std::function<std::shared_ptr<T>(Container&)> make) {
            _c.BindMaker<T>(std::move(make));
        }

    private:
        friend class Container;
        explicit Binder(Container& c) : _c(c) {}
        Container& _c;
    };

    template <class T>
    Binder<T> Bind() {
        return Binder<T>(*this);
    }

    // A factory handle of type Factory<TResult, TArgs...> whose Create runs method.
    template <class TResult, class... TArgs>
    requires(!std::is_base_of_v<FactoryBase, TResult>) Factory<TResult, TArgs...>
    &BindFactory(typename Factory<TResult, TArgs...>::Method method) {
        return BindFactory<Factory<TResult, TArgs...>>(std::move(method));
    }
    // The same for a game's own factory handle class deriving from Factory<...>.
    template <class TFactory>
    requires std::is_base_of_v<FactoryBase, TFactory> TFactory& BindFactory(
        typename TFactory::Method method) {
        auto factory = std::make_shared<TFactory>();
        factory->SetMethod(std::move(method));
        BindInstance<TFactory>(factory);
        return *factory;
    }

    template <class T>
    bool HasBinding() const {
        return _bindings.count(typeid(T)) != 0;
    }
    template <class T>
    void Unbind() {
        _bindings.erase(typeid(T));
    }

    // The bound value; logs one error line and returns empty when there is no binding.
    template <class T>
    std::shared_ptr<T> Resolve() {
        return std::static_pointer_cast<T>(ResolveErased(typeid(T), typeid(void)));
    }
    // The bound value or empty, silently.
    template <class T>
    std::shared_ptr<T> TryResolve() {
        if (!HasBinding<T>()) return nullptr;
        return Resolve<T>();
    }

    // Fills every injected slot of a reflected object; a missing binding logs one line, the field stays.
    template <class T>
    requires detail::Reflectable<T>
    void Inject(T& object) {
        InjectErased([&object](Reflector& r) { object.Reflect(r); }, typeid(object));
    }
    // Every component of the object and its descendants, inactive ones included.
    void InjectGameObject(SceneObject& root);

    // Clones a template under parent (roots when null; the scene is parent's, else the current one),
    // injecting the detached copy before any creation hook runs. Empty when there is no scene.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                             Scene* scene = nullptr);

    // The container of the running scene, for factories and code outside the injected graph.
    static Container* Current();
    static void SetCurrent(std::shared_ptr<Container> container);

private:
    struct Binding {
        std::shared_ptr<void> strong;
        std::weak_ptr<void> weak;
        bool isWeak = false;
        std::function<std::shared_ptr<void>(Container&)> make;
        bool resolving = false;
    };

    template <class T>
    void BindInstance(const std::shared_ptr<T>& instance) {
        Binding b;
        if constexpr (std::is_base_of_v<Object, T>) {
            b.weak = std::shared_ptr<void>(instance);
            b.isWeak = true;
        } else {
            b.strong = std::shared_ptr<void>(instance);
        }
        _bindings[typeid(T)] = std::move(b);
    }
    template <class T>
    void BindMaker(std::function<std::shared_ptr<T>(Container&)> make) {
        Binding b;
        b.make = [make = std::move(make)](Container& c) { return std::shared_ptr<void>(make(c)); };
        _bindings[typeid(T)] = std::move(b);
    }

    // neededBy names the injected type in error lines; typeid(void) when there is none.
    std::shared_ptr<void> ResolveErased(std::type_index type, std::type_index neededBy);
    void InjectErased(const std::function<void(Reflector&)>& reflect, std::type_index targetType);

    std::unordered_map<std::type_index, Binding> _bindings;
};

}  // namespace Platform
