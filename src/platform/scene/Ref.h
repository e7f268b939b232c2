// Weak handle to a scene object or component. A handle to a destroyed object reads as empty;
// dereferencing an empty handle is a programming error that is logged and stops the program.
#pragma once
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "platform/log/Log.h"
#include "platform/scene/Object.h"

namespace Platform {

[[noreturn]] void ReportEmptyRefDereference(const char* typeName);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // From a raw pointer of an object owned by the scene tree (or nullptr).
    Ref(T* raw) {
        if (raw)
            _ptr = std::static_pointer_cast<T>(
                std::const_pointer_cast<Object>(static_cast<const Object*>(raw)->shared_from_this()));
    }
    Ref(const std::shared_ptr<T>& ptr) : _ptr(ptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : _ptr(other.Weak()) {}

    T* Get() const {
        // The scene tree holds the owning pointer, so the object outlives this call.
        return _ptr.lock().get();
    }
    std::shared_ptr<T> Lock() const { return _ptr.lock(); }
    const std::weak_ptr<T>& Weak() const { return _ptr; }

    explicit operator bool() const { return !_ptr.expired(); }
    bool IsEmpty() const { return _ptr.expired(); }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }

    void Reset() { _ptr.reset(); }

    template <class U>
    Ref<U> As() const {
        auto locked = _ptr.lock();
        return Ref<U>(std::dynamic_pointer_cast<U>(locked));
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.IsEmpty(); }

private:
    T* Checked() const {
        T* p = Get();
        if (!p) ReportEmptyRefDereference(typeid(T).name());
        return p;
    }
    std::weak_ptr<T> _ptr;
};

}  // namespace Platform
