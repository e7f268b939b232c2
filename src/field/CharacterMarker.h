// The mark under the character that finds it at a glance on a large field: a flat ring at its feet
// that slides with it (it is the character's child), breathes gently unless the player asked for
// reduced motion, and is no longer drawn once the character has fallen. It owns only the ring's
// look over time; the ring's mesh and material are data.
#pragma once
#include <glm/vec3.hpp>

#include "field/Fwd.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Characters {

class CharacterMarker : public Platform::Component {
public:
    // How much bigger the ring gets at the top of a breath, and breaths per second.
    float PulseAmount = 0.12f;
    float PulseRate = 1.1f;

    // Whether the ring is drawn this frame.
    bool Shown() const;

    void Reflect(Platform::Reflector& r) override;
    void OnCreate() override;
    void OnAfterFrame() override;

private:
    Platform::Ref<Character> _character;
    glm::vec3 _authoredScale{1.0f};
};

}  // namespace Vantrel::Characters
