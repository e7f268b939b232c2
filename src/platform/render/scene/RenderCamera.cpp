/*
 * Maps between world and screen by building a fresh camera value from the transform and lens on
 * each call, so a moved camera takes effect at once. Enabled cameras put themselves in a shared
 * list, and the main one is picked from it on demand rather than stored.
 */
#include "platform/render/scene/RenderCamera.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Platform {

PLATFORM_COMPONENT(RenderCamera);

namespace {
std::vector<Ref<RenderCamera>>& EnabledCameras() {
    static std::vector<Ref<RenderCamera>> list;
    return list;
}
glm::vec2& Screen() {
    // In force until a screen size is set.
    static glm::vec2 size{1080.0f, 1920.0f};
    return size;
}
}  // namespace

Camera RenderCamera::ToCamera() const {
    Camera c;
    c.Position = GetTransform().Position();
    c.Rotation = GetTransform().Rotation();
    c.FieldOfView = FieldOfView;
    c.Near = Near;
    c.Far = Far;
    return c;
}

glm::vec2 RenderCamera::PixelSize() const {
    return (_pixelSize.x > 0.0f && _pixelSize.y > 0.0f) ? _pixelSize : Screen();
}

glm::vec3 RenderCamera::WorldToScreenPoint(const glm::vec3& world) const {
    return WorldToScreen(ToCamera(), world, PixelSize());
}

Ray RenderCamera::ScreenPointToRay(const glm::vec2& screen) const {
    return ScreenToRay(ToCamera(), screen, PixelSize());
}

RenderCamera* RenderCamera::Main() {
    auto& list = EnabledCameras();
    // Destroyed cameras go first, since the loop uses each reference without a null check.
    std::erase_if(list, [](const Ref<RenderCamera>& r) { return !r; });
    RenderCamera* first = nullptr;
    for (auto& r : list) {
        RenderCamera* c = r.Get();
        if (!c->IsActiveAndEnabled()) continue;
        if (c->GetObject().CompareTag("MainCamera")) return c;
        // The list is in the order of enabling, so a camera switched off and on again moves to the
        // back.
        if (!first) first = c;
    }
    return first;
}

glm::vec2 RenderCamera::ScreenSize() { return Screen(); }
void RenderCamera::SetScreenSize(const glm::vec2& size) {
    // A size with a side of zero or less is ignored and the last one stays.
    if (size.x > 0.0f && size.y > 0.0f) Screen() = size;
}

void RenderCamera::OnEnable() { EnabledCameras().push_back(Ref<RenderCamera>(this)); }

void RenderCamera::OnDisable() {
    std::erase_if(EnabledCameras(), [this](const Ref<RenderCamera>& r) { return !r || r.Get() == this; });
}

// Repeating the removal is harmless, as a camera no longer listed matches nothing.
void RenderCamera::OnDestroy() { OnDisable(); }

void RenderCamera::Reflect(Reflector& r) {
    r.Field("FieldOfView", FieldOfView);
    r.Field("Near", Near);
    r.Field("Far", Far);
    r.Field("Clear", Clear);
    r.Field("BackgroundColour", BackgroundColour);
}

}  // namespace Platform
