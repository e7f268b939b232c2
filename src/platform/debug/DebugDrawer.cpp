/*
 * Draws each collected shape as a scaled copy of one of two unit meshes, which are created when
 * there is first something to draw. Draw computes a model matrix per shape and submits it with the
 * shape's colour. Release forgets the handles as well as destroying them, so a later Draw creates
 * them again.
 */
#include "platform/debug/DebugDrawer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Renderer.h"

namespace Platform {

bool DebugDrawer::Upload(Renderer& renderer) {
    if (_uploaded) return static_cast<bool>(_material);
    // Set before the creation calls, so a failed material is not retried every frame; only Release
    // allows another attempt.
    _uploaded = true;
    _rod = renderer.CreateMesh(MeshBuilder::Cylinder(0.5f, 1.0f, 6));
    _ball = renderer.CreateMesh(MeshBuilder::Sphere(0.5f, 12, 8));
    Material m;
    m.Unlit = true;
    m.CastsShadow = false;
    _material = renderer.CreateMaterial(m);
    return static_cast<bool>(_material);
}

glm::mat4 DebugDrawer::RodModel(const glm::vec3& a, const glm::vec3& b, float width) {
    const glm::vec3 d = b - a;
    const float length = glm::length(d);
    glm::quat turn(1.0f, 0.0f, 0.0f, 0.0f);
    // A line of no length has no direction to divide out, so it keeps the identity turn.
    if (length > 0.0f) turn = glm::quat(glm::vec3(0.0f, 1.0f, 0.0f), d / length);
    // Applied right to left: stretch, turn, move to the middle. From (0,0,0) to (4,0,0), the rod
    // becomes 4 tall, its y axis turns onto x and its centre lands at (2,0,0).
    return glm::translate(glm::mat4(1.0f), (a + b) * 0.5f) * glm::mat4_cast(turn) *
           glm::scale(glm::mat4(1.0f), glm::vec3(width, length, width));
}

float DebugDrawer::PixelAngle(float fieldOfView, float screenHeight) {
    // 60 degrees on 1080 pixels gives 2 * 0.577 / 1080, about 0.00107. The lower bound of 1 avoids
    // dividing by a zero height.
    return 2.0f * std::tan(glm::radians(fieldOfView) * 0.5f) / std::max(screenHeight, 1.0f);
}

int DebugDrawer::Draw(Renderer& renderer, const glm::vec3& eye, float pixelAngle) {
    if (DebugDraw::Lines().empty() && DebugDraw::SolidSpheres().empty()) return 0;
    if (!Upload(renderer)) return 0;
    int submitted = 0;
    for (const DebugLine& line : DebugDraw::Lines()) {
        const float distance = glm::distance(eye, (line.From + line.To) * 0.5f);
        const float width = std::max(MIN_LINE_WIDTH, distance * pixelAngle * LINE_WIDTH_PIXELS);
        renderer.Submit({_rod, _material, RodModel(line.From, line.To, width), line.Colour});
        ++submitted;
    }
    for (const DebugSphere& sphere : DebugDraw::SolidSpheres()) {
        // The ball mesh has radius 0.5, so the scale is the diameter: radius 2 scales by 4.
        const glm::mat4 model = glm::translate(glm::mat4(1.0f), sphere.Centre) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(sphere.Radius * 2.0f));
        renderer.Submit({_ball, _material, model, sphere.Colour});
        ++submitted;
    }
    return submitted;
}

void DebugDrawer::Release(Renderer& renderer) {
    if (_rod) renderer.DestroyMesh(_rod);
    if (_ball) renderer.DestroyMesh(_ball);
    if (_material) renderer.DestroyMaterial(_material);
    _rod = {};
    _ball = {};
    _material = {};
    _uploaded = false;
}

}  // namespace Platform
