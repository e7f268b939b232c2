// What a pooled component may implement to hear about its pool life: made for the pool, returned,
// handed out; and how many instances a default pre-spawn makes. The pool tests for these at run time.
// These are interfaces only; the pool itself lives in Pool.h.
#pragma once

namespace Pellomar::Pooling {

class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual void OnSpawnForPooling() = 0;
    virtual void OnPushToPool() = 0;
    virtual void OnPopFromPool() = 0;
};

class IPoolableSetup {
public:
    virtual ~IPoolableSetup() = default;
    virtual int InitCount() = 0;
};

// A marker for pooled UI pieces; nothing tests for it.
class IPoolableUI {
public:
    virtual ~IPoolableUI() = default;
};

}  // namespace Pellomar::Pooling
