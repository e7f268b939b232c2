// Keeps scenery out of the field's way: the decorations under its object (islands, clouds, whatever
// the environment scatters) must never show inside a hole or over the field. Still decorations are
// moved, once per new framing, from where they were authored to the nearest place beside the
// field's footprint that is still on screen (and hidden when there is none); moving ones shrink away
// while they pass behind the field and grow back after. It owns the authored places and sizes it
// restores; the decorations are the environment's and the camera is the framing's.
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "core/Fwd.h"
#include "field/FieldFraming.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Cameras {
class GameCameras;
}

namespace Vantrel::Levels::Objects {

class DecorationClearance : public Platform::Component {
public:
    // World radius of one decoration at scale 1 (scaled by its own scale and its first child's).
    float Radius = 1.5f;
    // World units kept free around the field's footprint.
    float Margin = 0.6f;
    // Decorations that drift on their own are shrunk instead of moved.
    bool Moving = false;
    // Share of its full size a moving decoration gains or loses per second.
    float ShrinkSpeed = 3.0f;

    // Whether a ball at `centre` of `radius` shows over the footprint for a camera at `eye`: its
    // shadow from the eye onto the footprint's top plane touches the footprint.
    static bool Covers(const FieldFootprint& footprint, const glm::vec3& eye, const glm::vec3& centre,
                       float radius);
    // The nearest place at the same height whose shadow clears the footprint and that the view
    // still shows; false when every side is off screen.
    static bool ClearPlace(const FieldFootprint& footprint, const Platform::Camera& view, glm::vec2 viewport,
                           const glm::vec3& centre, float radius, glm::vec3& place);

    void Reflect(Platform::Reflector& r) override;
    void OnAfterFrame() override;

private:
    struct Item {
        Platform::Ref<Platform::SceneObject> Object;
        glm::vec3 AuthoredPosition{0.0f};
        glm::vec3 AuthoredScale{1.0f};
        bool AuthoredActive = true;
        float Shown = 1.0f;
    };

    bool Prepare(FieldFootprint& footprint, Platform::Camera& view, FieldFraming*& framing);
    void Collect();
    float RadiusOf(const Item& item) const;
    void PlaceStill(const FieldFootprint& footprint, const Platform::Camera& view);
    void ShrinkMoving(const FieldFootprint& footprint, const Platform::Camera& view);

    Platform::Ref<GameContext> _game;
    Platform::Ref<Cameras::GameCameras> _cameras;
    std::vector<Item> _items;
    std::uint64_t _placedRevision = 0;
};

}  // namespace Vantrel::Levels::Objects
