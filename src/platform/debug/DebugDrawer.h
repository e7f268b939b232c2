// Draws the collected debug shapes into the renderer's current frame: lines as thin unlit rods that
// keep about the same width on screen, solid spheres as unlit balls. It owns the rod and ball meshes
// and their material on the GPU; the shapes are DebugDraw's.
#pragma once
#include <glm/glm.hpp>

#include "platform/debug/DebugDraw.h"
#include "platform/render/Handles.h"

namespace Platform {

class Renderer;

class DebugDrawer {
public:
    // How wide a line looks on screen.
    static constexpr float LINE_WIDTH_PIXELS = 2.0f;
    static constexpr float MIN_LINE_WIDTH = 0.001f;

    // Submits every collected shape, seen from eye; pixelAngle is the size of one screen pixel at one
    // unit from the eye (2 tan(fov / 2) / screen height), so lines keep their width on screen. Call
    // between the renderer's BeginFrame and EndFrame. Returns the number of items submitted.
    int Draw(Renderer& renderer, const glm::vec3& eye, float pixelAngle);
    // One pixel at one unit for a vertical field of view (degrees) on a screen that many pixels tall.
    static float PixelAngle(float fieldOfView, float screenHeight);
    void Release(Renderer& renderer);

    // The model matrix of a unit rod (radius 0.5, height 1 along y, centred) stretched from a to b.
    static glm::mat4 RodModel(const glm::vec3& a, const glm::vec3& b, float width);

private:
    bool Upload(Renderer& renderer);

    MeshHandle _rod;
    MeshHandle _ball;
    MaterialHandle _material;
    bool _uploaded = false;
};

}  // namespace Platform
