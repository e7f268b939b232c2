// One prepared break variant: at the break its loose pieces are turned, re-parented, shown and thrown
// outwards with random force and spin. The pieces' simulation is the physics module's.
#pragma once
#include <glm/vec3.hpp>

#include "core/BaseGameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Fx {

class BreakFracturedObjectFx : public Vantrel::Objects::BaseGameObject {
public:
    void Init() override;
    void Reflect(Platform::Reflector& r) override;

    void Break();

    Platform::Ref<Platform::SceneObject> Fractured;
    bool HideFracturedAtStart = true;
    Platform::Ref<Platform::Transform> ParentForFractured;
    bool UseCustomScaleAtBurst = false;
    glm::vec3 ScaleAtBurst{0.0f};
    bool RandomRotateAtBurst = true;
    float ForceMin = 250.0f;
    float ForceMax = 375.0f;
    float ForceVerticalMultiplier = 1.2f;
    float TorqueMin = -200.0f;
    float TorqueMax = 200.0f;
};

}  // namespace Vantrel::Fx
