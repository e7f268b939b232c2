/*
 * Describes collision volumes in their object's space and answers geometric questions about them
 * in world space. Enabling a collider registers it with the current PhysicsWorld, and setters then
 * only mark it dirty through ShapeChanged, leaving the world to rebuild the shape when it next
 * syncs. ClosestPoint and GetBounds work from the Transform and the fields directly, so they need
 * no world and see changes at once.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

namespace {
// Mirrored objects have negative scale; sizes need the magnitude.
glm::vec3 AbsScale(const Transform& t) { return glm::abs(t.LossyScale()); }
float MaxOf(const glm::vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }

// Starts from the first point, so count must be at least 1.
ColliderBounds BoundsOfPoints(const glm::vec3* points, int count) {
    glm::vec3 lo = points[0], hi = points[0];
    for (int i = 1; i < count; ++i) {
        lo = glm::min(lo, points[i]);
        hi = glm::max(hi, points[i]);
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}
}  // namespace

// --- Collider ---

Collider::~Collider() {
    if (_world) _world->Unregister(*this);
}

void Collider::SetTrigger(bool trigger) {
    // Changing the flag moves the collider between a body's compound shape and an object of its
    // own, so an unchanged value skips that work.
    if (_isTrigger == trigger) return;
    _isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
    _center = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (_world) _world->MarkDirty(*this);
}

RigidBody* Collider::AttachedBody() const {
    // Starts at the collider's own object and climbs, so the nearest enabled body wins over one
    // further up.
    for (const SceneObject* o = ObjectPtr(); o; o = o->Parent())
        for (auto& c : o->Components())
            if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::Reflect(Reflector& r) {
    r.Field("IsTrigger", _isTrigger);
    r.Field("Center", _center);
    // Derived classes read their own fields after this call. That is still in time, because
    // marking dirty only sets flags and the shape is built at a later sync.
    ShapeChanged();
}

void Collider::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Register(*this);
}

void Collider::OnDisable() {
    if (_world) _world->Unregister(*this);
}

// --- BoxCollider ---

void BoxCollider::SetSize(const glm::vec3& size) {
    _size = size;
    ShapeChanged();
}

glm::vec3 BoxCollider::ClosestPoint(const glm::vec3& worldPoint) const {
    // In the object's own (scaled) space the box is axis-aligned, so clamping is exact.
    const glm::mat4& m = GetTransform().LocalToWorld();
    glm::vec3 local = glm::vec3(glm::inverse(m) * glm::vec4(worldPoint, 1.0f)) - _center;
    glm::vec3 half = glm::abs(_size) * 0.5f;
    glm::vec3 clamped = glm::clamp(local, -half, half);
    // Unchanged by the clamp means inside; returning the input avoids the rounding of a trip
    // through the matrix and back.
    if (clamped == local) return worldPoint;
    return glm::vec3(m * glm::vec4(clamped + _center, 1.0f));
}

ColliderBounds BoxCollider::GetBounds() const {
    const glm::mat4& m = GetTransform().LocalToWorld();
    glm::vec3 half = _size * 0.5f;
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the sign per axis: i = 5 is binary 101, giving +x, -y,
        // +z.
        glm::vec3 c(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        corners[i] = glm::vec3(m * glm::vec4(c + _center, 1.0f));
    }
    return BoundsOfPoints(corners, 8);
}

void BoxCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("Size", _size);
}

// --- SphereCollider ---

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

float SphereCollider::WorldRadius() const { return std::abs(_radius) * MaxOf(AbsScale(GetTransform())); }

glm::vec3 SphereCollider::ClosestPoint(const glm::vec3& worldPoint) const {
    glm::vec3 c = GetTransform().TransformPoint(_center);
    float r = WorldRadius();
    glm::vec3 d = worldPoint - c;
    float len = glm::length(d);
    if (len <= r) return worldPoint;
    // Outside, len is greater than r and so not zero, which keeps the division defined.
    return c + d * (r / len);
}

ColliderBounds SphereCollider::GetBounds() const {
    return {GetTransform().TransformPoint(_center), glm::vec3(WorldRadius())};
}

void SphereCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("Radius", _radius);
}

// --- CapsuleCollider ---

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}
void CapsuleCollider::SetAxis(int axis) {
    _axis = std::clamp(axis, 0, 2);
    ShapeChanged();
}

// The radius grows with the larger scale across the axis, the height with the scale along it. With
// radius 0.5, height 2, axis Y and scale (1, 3, 1), the radius stays 0.5 and half is 2 * 3 * 0.5 -
// 0.5 = 2.5. A height below the diameter gives half = 0, a sphere.
void CapsuleCollider::WorldSegment(glm::vec3& a, glm::vec3& b, float& radius) const {
    const Transform& t = GetTransform();
    glm::vec3 s = AbsScale(t);
    // Clamped again because Reflect can fill _axis without passing through SetAxis.
    int axis = std::clamp(_axis, 0, 2);
    float across = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, s[i]);
    radius = std::abs(_radius) * across;
    float half = std::max(0.0f, std::abs(_height) * s[axis] * 0.5f - radius);
    glm::vec3 dir(0.0f);
    dir[axis] = 1.0f;
    glm::vec3 c = t.TransformPoint(_center);
    glm::vec3 worldDir = t.Rotation() * dir;
    a = c - worldDir * half;
    b = c + worldDir * half;
}

glm::vec3 CapsuleCollider::ClosestPoint(const glm::vec3& worldPoint) const {
    glm::vec3 a, b;
    float r;
    WorldSegment(a, b, r);
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A capsule that has shrunk to a sphere has a segment of no length; k = 0 then avoids dividing
    // by zero.
    float k = len2 > 0.0f ? std::clamp(glm::dot(worldPoint - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    glm::vec3 onSegment = a + ab * k;
    glm::vec3 d = worldPoint - onSegment;
    float len = glm::length(d);
    if (len <= r) return worldPoint;
    return onSegment + d * (r / len);
}

ColliderBounds CapsuleCollider::GetBounds() const {
    glm::vec3 a, b;
    float r;
    WorldSegment(a, b, r);
    glm::vec3 lo = glm::min(a, b) - glm::vec3(r), hi = glm::max(a, b) + glm::vec3(r);
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void CapsuleCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("Radius", _radius);
    r.Field("Height", _height);
    r.Field("Axis", _axis);
}

PLATFORM_COMPONENT(BoxCollider);
PLATFORM_COMPONENT(SphereCollider);
PLATFORM_COMPONENT(CapsuleCollider);

}  // namespace Platform
