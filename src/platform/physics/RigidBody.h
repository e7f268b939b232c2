// A simulated body: mass, velocities, kinematic and gravity switches, drag, forces and torques in the
// four modes, sleeping. Its volume is the solid colliders on its object and its descendants; the
// simulation state itself lives in PhysicsWorld.
#pragma once
#include <glm/glm.hpp>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"

namespace Platform {

class PhysicsWorld;
class Reflector;

namespace detail {
struct BodyProxy;
}

// Dynamic bodies write their pose to the Transform after every step; kinematic bodies follow their
// Transform. Forces and impulses act at the next step, as do changes of mass or of the kinematic flag.
class RigidBody final : public Component {
public:
    RigidBody() = default;
    ~RigidBody() override;

    float Mass() const { return _mass; }
    void SetMass(float mass);
    bool IsKinematic() const { return _isKinematic; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    // Linear and angular drag, per second (0: none).
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool FreezeRotation() const { return _freezeRotation; }
    void SetFreezeRotation(bool freeze);

    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 AngularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(const glm::vec3& w);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // A torque about the body's own local axes.
    void AddRelativeTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // A push away from position, fading linearly to nothing at radius (radius <= 0: no fade);
    // upwardsModifier lowers the apparent centre of the blast so the push lifts.
    void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // The body's world centre (its Transform's position).
    glm::vec3 Position() const;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void SettingsChanged();

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    bool _freezeRotation = false;
    glm::vec3 _velocity{0.0f};
    glm::vec3 _angularVelocity{0.0f};
    bool _sleepRequested = false;

    // Pending until the next step, in world axes.
    glm::vec3 _force{0.0f};
    glm::vec3 _impulse{0.0f};
    glm::vec3 _deltaV{0.0f};
    glm::vec3 _torque{0.0f};
    glm::vec3 _angularImpulse{0.0f};
    glm::vec3 _angularAcceleration{0.0f};
    glm::vec3 _deltaW{0.0f};

    PhysicsWorld* _world = nullptr;
    detail::BodyProxy* _proxy = nullptr;
};

}  // namespace Platform
