// Collision volumes of a scene object: the common collider base (enabled and trigger flags, centre,
// attached body, closest point, bounds) and the box, sphere and capsule shapes. The simulation state
// behind them lives in PhysicsWorld; a collider only describes its volume in its object's space.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"

namespace Platform {

class PhysicsWorld;
class RigidBody;
class Reflector;

namespace detail {
struct ColliderProxy;
}

enum class ColliderShape { Box, Sphere, Capsule };

// Registers with the engine's PhysicsWorld while it is enabled on an active object in a scene. Its
// layer is its object's layer; its body is the nearest enabled RigidBody on its object or an ancestor
// (none: a static collider). Shapes are scaled by the object's world scale.
class Collider : public Component {
public:
    Collider() = default;
    ~Collider() override;

    virtual ColliderShape Shape() const = 0;

    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger);
    glm::vec3 Center() const { return _center; }
    void SetCenter(const glm::vec3& center);

    // The body this collider moves with, or null when it is static.
    RigidBody* AttachedBody() const;
    // The point of the volume nearest to worldPoint; worldPoint itself when it lies inside.
    virtual glm::vec3 ClosestPoint(const glm::vec3& worldPoint) const = 0;
    // World-space axis-aligned bounds of the volume.
    virtual ColliderBounds GetBounds() const = 0;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    // Tells the world the volume changed; it rebuilds the shape before the next step or query.
    void ShapeChanged();

    bool _isTrigger = false;
    glm::vec3 _center{0.0f};

private:
    friend class PhysicsWorld;
    PhysicsWorld* _world = nullptr;
    detail::ColliderProxy* _proxy = nullptr;
};

class BoxCollider final : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Box; }
    glm::vec3 Size() const { return _size; }
    void SetSize(const glm::vec3& size);

    glm::vec3 ClosestPoint(const glm::vec3& worldPoint) const override;
    ColliderBounds GetBounds() const override;
    void Reflect(Reflector& r) override;

private:
    glm::vec3 _size{1.0f};
};

class SphereCollider final : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Sphere; }
    float Radius() const { return _radius; }
    void SetRadius(float radius);

    // Radius in world units (the largest axis of the object's scale).
    float WorldRadius() const;
    glm::vec3 ClosestPoint(const glm::vec3& worldPoint) const override;
    ColliderBounds GetBounds() const override;
    void Reflect(Reflector& r) override;

private:
    float _radius = 0.5f;
};

// A cylinder with hemispherical ends along one local axis (0 = X, 1 = Y, 2 = Z); the height includes
// both ends and is never less than the diameter.
class CapsuleCollider final : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Capsule; }
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    int Axis() const { return _axis; }
    void SetAxis(int axis);

    // The world end points of the inner segment and the world radius.
    void WorldSegment(glm::vec3& a, glm::vec3& b, float& radius) const;
    glm::vec3 ClosestPoint(const glm::vec3& worldPoint) const override;
    ColliderBounds GetBounds() const override;
    void Reflect(Reflector& r) override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    int _axis = 1;
};

}  // namespace Platform
