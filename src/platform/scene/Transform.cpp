/*
 * Stores a local position, rotation and scale and derives the world-space values from them through
 * the parent chain. The world matrix is cached: a change marks this transform and its descendants
 * dirty, and LocalToWorld rebuilds on the next read, parents first. World setters convert their
 * argument into the parent's space and end in the local setters, so the marking happens in one
 * place. World rotation and scale are not cached but multiplied up the chain on each call.
 */
#include "platform/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

void Transform::MarkDirty() {
    if (_dirty) return;  // descendants of a dirty transform are dirty already
    _dirty = true;
    if (auto* o = ObjectPtr())
        for (auto& child : o->Children()) child->GetTransform().MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    _localPosition = p;
    // Clearing the flag first keeps MarkDirty from returning early, so the walk reaches the whole
    // subtree even if this transform was already dirty.
    _dirty = false;
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    // mat4_cast expects a unit quaternion; another length would distort the matrix.
    _localRotation = glm::normalize(q);
    _dirty = false;
    MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    _localScale = s;
    _dirty = false;
    MarkDirty();
}
// Angles are derived from the quaternion, so they may differ from those set while describing the
// same rotation.
glm::vec3 Transform::LocalEulerAngles() const { return glm::degrees(glm::eulerAngles(_localRotation)); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(glm::quat(glm::radians(degrees)));
}

const glm::mat4& Transform::LocalToWorld() const {
    if (_dirty) {
        // Applied right to left: scale, rotation, translation. With scale 2 and position (1,0,0),
        // the local point (1,0,0) lands at (3,0,0).
        glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                          glm::scale(glm::mat4(1.0f), _localScale);
        const Transform* parent = Parent();
        _localToWorld = parent ? parent->LocalToWorld() * local : local;
        _dirty = false;
    }
    return _localToWorld;
}

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorld()[3]); }
void Transform::SetPosition(const glm::vec3& p) {
    const Transform* parent = Parent();
    // With an unrotated parent at x = 10 and scale 2, a world x of 14 becomes local 2.
    SetLocalPosition(parent ? glm::vec3(glm::inverse(parent->LocalToWorld()) * glm::vec4(p, 1.0f)) : p);
}
glm::quat Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? parent->Rotation() * _localRotation : _localRotation;
}
void Transform::SetRotation(const glm::quat& q) {
    const Transform* parent = Parent();
    // World rotation is parent * local, so the parent's inverse must multiply from the left.
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}
glm::vec3 Transform::EulerAngles() const { return glm::degrees(glm::eulerAngles(Rotation())); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(glm::quat(glm::radians(degrees))); }
// A per-axis product that ignores rotation: under a parent scaled (2,1,1), a child turned 90
// degrees about Z still reports x = 2, though its Y axis is the one stretched.
glm::vec3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * _localScale : _localScale;
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

void Transform::SetForward(const glm::vec3& direction) {
    // Compares squared length, so vectors shorter than about 1e-6 are ignored.
    if (glm::dot(direction, direction) < 1e-12f) return;
    LookAt(Position() + direction);
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
    glm::vec3 dir = worldTarget - Position();
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // A direction within about 0.8 degrees of the up axis, either way, gives no usable side
    // vector. Looking straight up or down with the default up therefore uses +Z instead.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    // quatLookAtLH maps +Z to dir, matching this engine's "forward is +Z".
    SetRotation(glm::quatLookAtLH(dir, up));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1.0f));
}
// Rotation only, so the vector's length is kept and position and scale have no effect.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return Rotation() * local; }

Transform* Transform::Parent() const {
    auto* o = ObjectPtr();
    return o && o->Parent() ? &o->Parent()->GetTransform() : nullptr;
}
void Transform::SetParent(Transform* parent, bool keepWorld) {
    GetObject().SetParent(parent ? parent->ObjectPtr() : nullptr, keepWorld);
}
int Transform::ChildCount() const { return GetObject().ChildCount(); }
Transform* Transform::Child(int index) const {
    auto* c = GetObject().Child(index);
    return c ? &c->GetTransform() : nullptr;
}
// Takes one name per pass: "A/B" looks for child A, then for B among A's children. An empty path
// returns this transform, and a missing name ends the loop with null. Where siblings share a name,
// only the first is followed.
Transform* Transform::Find(std::string_view path) const {
    const SceneObject* current = ObjectPtr();
    while (current && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        current = current->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return current ? &current->GetTransform() : nullptr;
}
int Transform::SiblingIndex() const { return GetObject().SiblingIndex(); }

void Transform::Reflect(Reflector& r) {
    r.Field("Position", _localPosition);
    r.Field("Rotation", _localRotation);
    r.Field("Scale", _localScale);
    // The reflector may have written the fields directly, bypassing the setters, so the subtree is
    // marked here.
    _dirty = false;
    MarkDirty();
}

}  // namespace Platform
