// The scene's viewpoint: lens (field of view, near, far), what is behind everything (the sky or a
// plain colour), and world<->screen mapping through the render module's camera math. The main camera
// is the enabled one tagged "MainCamera" (else the first enabled one). Where it points is its transform's.
#pragma once
#include <span>
#include <vector>

#include "platform/render/CameraMath.h"
#include "platform/scene/Component.h"
#include "platform/scene/EnumNames.h"

namespace Platform {

enum class CameraClear { Sky, SolidColour };

template <>
struct EnumNames<CameraClear> {
    static std::span<const char* const> Get() {
        static const char* const names[] = {"Sky", "SolidColour"};
        return names;
    }
};

class RenderCamera : public Component {
public:
    float FieldOfView = 60.0f;  // vertical, degrees
    float Near = 0.1f;
    float Far = 200.0f;
    CameraClear Clear = CameraClear::Sky;
    glm::vec4 BackgroundColour{0.2f, 0.2f, 0.25f, 1.0f};

    // The camera as the render module's math sees it, from the transform and the lens.
    Camera ToCamera() const;
    // x, y: pixels from the top-left of the screen; z: distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    // The pixel size the camera maps to (the screen's unless set on this camera).
    glm::vec2 PixelSize() const;
    void SetPixelSize(const glm::vec2& size) { _pixelSize = size; }

    static RenderCamera* Main();
    // The screen size every camera without its own uses; the window backend keeps it current.
    static glm::vec2 ScreenSize();
    static void SetScreenSize(const glm::vec2& size);

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    glm::vec2 _pixelSize{0.0f};
};

}  // namespace Platform
