#include "field/FieldFraming.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <vector>

#include "core/GameContext.h"
#include "field/BaseBlock.h"
#include "field/Field.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/render/CameraMath.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Vantrel::Levels::Objects {

PLATFORM_COMPONENT(FieldFraming);

void FieldFraming::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Inject(_game);
    r.Ref("Camera", _camera);
    r.Field("Margin", Margin);
    r.Field("TopInset", TopInset);
    r.Field("BottomInset", BottomInset);
}

void FieldFraming::OnCreate() {
    if (_camera) _authoredOffset = _camera->FollowOffset;
}

float FieldFraming::DistanceScale(const Levels::Objects::Field& field, const glm::vec3& target,
                                  const glm::vec3& offset, float verticalFov, float aspect, float margin,
                                  float topInset, float bottomInset) {
    if (glm::length(offset) <= 0.0f || aspect <= 0.0f) return 1.0f;
    // The outer corners of every block's top, widened by the margin: what must stay on screen.
    const float half = field.DistanceBetweenNearestBlocks() * 0.5f + margin;
    std::vector<glm::vec3> corners;
    corners.reserve(field.Blocks().size() * 4);
    for (const auto& block : field.Blocks()) {
        if (!block) continue;
        const glm::vec3 p = block->GetTransform().Position();
        for (float dx : {-half, half})
            for (float dz : {-half, half}) corners.push_back(p + glm::vec3(dx, 0.0f, dz));
    }
    const glm::vec2 viewport(1000.0f * aspect, 1000.0f);
    // Screen rows count from the top; the HUD and the hints keep their bands free.
    const float top = viewport.y * topInset, bottom = viewport.y * (1.0f - bottomInset);
    auto fits = [&](float scale) {
        const Platform::Camera view =
            Platform::Camera::LookingAt(target + offset * scale, target, verticalFov);
        for (const glm::vec3& c : corners) {
            const glm::vec3 s = Platform::WorldToScreen(view, c, viewport);
            if (s.z <= 0.0f || s.x < 0.0f || s.x > viewport.x || s.y < top || s.y > bottom) return false;
        }
        return true;
    };
    if (fits(1.0f)) return 1.0f;
    // Moving back along the offset only ever brings more into view: a bisection finds the closest fit.
    float low = 1.0f, high = 2.0f;
    while (!fits(high) && high < 16.0f) high *= 2.0f;
    for (int i = 0; i < 20; ++i) {
        const float mid = 0.5f * (low + high);
        (fits(mid) ? high : low) = mid;
    }
    return high;
}

void FieldFraming::OnAfterFrame() {
    if (!_camera || !_game) return;
    Levels::Level* level = _game->CurrentLevel();
    Levels::Stage* stage = level ? level->Stage() : nullptr;
    Levels::Objects::Field* field = stage ? stage->Field() : nullptr;
    if (!field || field == _framed.Get()) return;
    _framed = Platform::Ref<Levels::Objects::Field>(field);
    const glm::vec2 screen = Platform::RenderCamera::ScreenSize();
    const float aspect = screen.y > 0.0f ? screen.x / screen.y : 9.0f / 16.0f;
    const glm::vec3 target = _camera->Follow ? _camera->Follow->Position() : glm::vec3(0.0f);
    _camera->FollowOffset =
        _authoredOffset * DistanceScale(*field, target, _authoredOffset, _camera->FieldOfView, aspect, Margin,
                                        TopInset, BottomInset);
}

}  // namespace Vantrel::Levels::Objects
