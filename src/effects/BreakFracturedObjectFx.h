// One prepared break variant: at the break its loose pieces are turned, re-parented, shown and thrown
// outwards with random force and spin. The pieces are authored under the variant (Fractured) or kept in a
// template file of their own (PiecesTemplate) and taken from the pieces pool at the break, dressed in the
// materials of PiecesMaterialsFrom. The pieces' simulation is the physics module's.
#pragma once
#include <glm/vec3.hpp>
#include <string>

#include "core/BaseGameBehaviour.h"
#include "platform/render/scene/SurfaceRenderer.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Fx {

class BreakFracturedObjectFx : public Vantrel::Objects::BaseGameObject {
public:
    void Init() override;
    void Reflect(Platform::Reflector& r) override;

    void Break();

    Platform::Ref<Platform::SceneObject> Fractured;
    std::string PiecesTemplate;
    Platform::Ref<Platform::SurfaceRenderer> PiecesMaterialsFrom;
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

private:
    bool ListensToGameEvents() const override { return false; }
    bool UsesFrameHooks() const override { return false; }
    void TakePooledPieces();
};

}  // namespace Vantrel::Fx
