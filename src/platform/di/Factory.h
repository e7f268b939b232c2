// The factory handle that game code receives by injection: Create(args...) forwards to the creation
// method the composition root bound for it. It owns that method only; what it creates is the game's.
#pragma once
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/log/Log.h"
#include "platform/scene/Ref.h"

namespace Platform {

// How an injected or created value is held: scene objects and components weakly (the tree owns
// them), everything else shared.
template <class T>
using Injected = std::conditional_t<std::is_base_of_v<Object, T>, Ref<T>, std::shared_ptr<T>>;

class FactoryBase {
public:
    virtual ~FactoryBase() = default;
};

template <class TResult, class... TArgs>
class Factory : public FactoryBase {
public:
    using Result = Injected<TResult>;
    using Method = std::function<Result(TArgs...)>;

    virtual Result Create(TArgs... args) {
        if (!_method) {
            Log::Error("factory has no creation method bound");
            return Result();
        }
        return _method(args...);
    }

    void SetMethod(Method method) { _method = std::move(method); }
    bool HasMethod() const { return static_cast<bool>(_method); }

private:
    Method _method;
};

}  // namespace Platform
