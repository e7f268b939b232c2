// Position, rotation and scale of a scene object relative to its parent, and the world-space view of
// them. Every scene object has exactly one; the hierarchy itself is owned by SceneObject.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

#include "platform/scene/Component.h"

namespace Platform {

class Transform final : public Component {
public:
    Transform() = default;

    glm::vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const glm::vec3& p);
    glm::quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const glm::quat& q);
    glm::vec3 LocalEulerAngles() const;  // degrees
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(const glm::vec3& s);

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 EulerAngles() const;  // degrees
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 LossyScale() const;

    glm::vec3 Forward() const;  // +Z of the object in world space
    glm::vec3 Right() const;    // +X
    glm::vec3 Up() const;       // +Y
    // Turns the object so that +Z points along the vector (ignored when it is zero).
    void SetForward(const glm::vec3& direction);
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;

    // Hierarchy, forwarded to the scene object.
    Transform* Parent() const;
    // Re-parents; with keepWorld the world pose stays as it was.
    void SetParent(Transform* parent, bool keepWorld = true);
    int ChildCount() const;
    Transform* Child(int index) const;
    // Finds a descendant by a slash-separated path of names ("Canvas/Panel/Label").
    Transform* Find(std::string_view path) const;
    int SiblingIndex() const;

    void Reflect(Reflector& r) override;

private:
    friend class SceneObject;
    friend class Scene;
    void MarkDirty();

    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    mutable glm::mat4 _localToWorld{1.0f};
    mutable bool _dirty = true;
};

}  // namespace Platform
