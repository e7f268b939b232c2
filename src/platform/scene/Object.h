// The common base of everything a weak handle (Ref) can point at: scene objects and components.
// It owns the name and the shared ownership hook; lifetime itself is owned by the scene tree.
#pragma once
#include <memory>
#include <string>

namespace Platform {

namespace detail {
struct CloneMarks;
}

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    // Identity is never copied: a clone is a new object that takes the declared fields (Scene).
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

protected:
    std::string _name;

private:
    friend struct detail::CloneMarks;
    // While the scene clones a tree that holds this object: the object's copy (so references into
    // the tree are redirected without a lookup table); null otherwise.
    Object* _cloneCopy = nullptr;
};

}  // namespace Platform
