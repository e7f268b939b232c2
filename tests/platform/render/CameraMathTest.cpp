/*
 * Checks the mapping between world and screen in both directions, then the frustum built from the
 * same kind of camera. Screen points are in pixels with y growing downwards, and their z is the
 * distance in front of the camera, negative behind it. The tests use hand-placed cameras, so
 * expected positions follow from simple geometry.
 */
#include <gtest/gtest.h>

#include "platform/render/CameraMath.h"
#include "platform/render/Frustum.h"

using namespace Platform;

namespace {

const glm::vec2 VIEWPORT(540, 960);

TEST(CameraMath, WorldToScreenFollowsForwardRightUpWithYDown) {
    const Camera cam = Camera::LookingAt({0, 0, -10}, {0, 0, 0});
    const glm::vec3 centre = WorldToScreen(cam, {0, 0, 0}, VIEWPORT);
    EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 480.0f, 1e-3f);
    // The camera stands at z = -10, so the origin is 10 units ahead.
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    const glm::vec3 right = WorldToScreen(cam, {1, 0, 0}, VIEWPORT);  // camera Right is +X here
    EXPECT_GT(right.x, centre.x);
    EXPECT_NEAR(right.y, centre.y, 1e-3f);
    const glm::vec3 up = WorldToScreen(cam, {0, 1, 0}, VIEWPORT);
    EXPECT_LT(up.y, centre.y);
    EXPECT_LT(WorldToScreen(cam, {0, 0, -20}, VIEWPORT).z, 0.0f);  // behind
}

TEST(CameraMath, TopOfTheFrustumMapsToTheTopEdge) {
    Camera cam = Camera::LookingAt({0, 0, 0}, {0, 0, 1}, 90.0f);
    // With a 90 degree vertical field a point at 45 degrees up lies on the top edge.
    EXPECT_NEAR(WorldToScreen(cam, {0, 5, 5}, VIEWPORT).y, 0.0f, 1e-2f);
    EXPECT_NEAR(WorldToScreen(cam, {0, -5, 5}, VIEWPORT).y, VIEWPORT.y, 1e-2f);
}

TEST(CameraMath, ScreenToRayRoundTripsThroughWorldToScreen) {
    const Camera cam = Camera::LookingAt({3, 12, -9}, {0, 0, 1}, 50.0f);
    for (const glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(4, -1, 6), glm::vec3(-5, 2, -2)}) {
        const glm::vec3 s = WorldToScreen(cam, p, VIEWPORT);
        const Ray ray = ScreenToRay(cam, glm::vec2(s), VIEWPORT);
        // The depth in s.z is dropped for the ray, so only the direction from its origin to the
        // point can be compared, not a position.
        const glm::vec3 toPoint = glm::normalize(p - ray.Origin);
        EXPECT_GT(glm::dot(toPoint, ray.Direction), 0.99999f);
    }
}

TEST(CameraMath, LookingAtStraightDownStillGivesAnOrthonormalBasis) {
    // Looking straight down is parallel to the usual up vector. Their cross product is zero, so a
    // basis built from it alone would have no Right axis.
    const Camera cam = Camera::LookingAt({0, 10, 0}, {0, 0, 0});
    EXPECT_NEAR(glm::dot(cam.Forward(), glm::vec3(0, -1, 0)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(cam.Right(), cam.Forward()), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(cam.Up()), 1.0f, 1e-5f);
}

}  // namespace

TEST(Frustum, KeepsWhatTheCameraCanSeeAndDropsTheRest) {
    const Camera camera = Camera::LookingAt({0, 10, -10}, {0, 0, 0}, 60.0f);
    const Frustum frustum(ViewProjection(camera, {540, 960}));
    const Bounds unit{glm::vec3(-0.5f), glm::vec3(0.5f)};
    // Scales about the object's own centre and then moves it. At x = 40 with scale 80 the unit
    // cube spans x from 0 to 80 and so reaches the middle of the view, although its centre is far
    // outside.
    auto at = [](glm::vec3 p, float scale = 1.0f) {
        return glm::scale(glm::translate(glm::mat4(1.0f), p), glm::vec3(scale));
    };
    struct Case {
        glm::mat4 model;
        bool seen;
        const char* what;
    };
    const Case cases[] = {
        {at({0, 0, 0}), true, "in the middle"},
        {at({0, 0, 300}), false, "beyond the far plane"},
        {at({0, 20, -20}), false, "behind the camera"},
        {at({40, 0, 0}), false, "far to the side"},
        {at({40, 0, 0}, 80.0f), true, "beside the view but large enough to reach into it"},
        {at({0, 0, 0}) * glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(0, 1, 0)), true, "turned in place"},
    };
    // The bounds stay in the mesh's own space and the model matrix places them, so a turned object
    // needs no new bounds.
    for (const Case& c : cases) EXPECT_EQ(frustum.Intersects(unit, c.model), c.seen) << c.what;
}
