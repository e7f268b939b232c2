// The factory handle that game code receives by injection: Create(args...) forwards to the creation
// method the composition root bound for it. It owns that method only; what it creates is the scene's.
#pragma once
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/log/Log.h"
#include "platform/scene/Ref.h"

namespace Platform {

class FactoryBase {
public:
    virtual ~FactoryBase() = default;
};

// TResult is a scene object or component (held weakly: the tree owns it). It may still be incomplete
// here, so a handle class can be nested inside the type it creates.
template <class TResult, class... TArgs>
class Factory : public FactoryBase {
public:
    using Result = Ref<TResult>;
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
