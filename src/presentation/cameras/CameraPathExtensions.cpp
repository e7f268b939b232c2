/*
 * Evaluates camera roll as a cubic Bezier between two neighbouring waypoints, with the path's
 * control points supplying the two inner values. EvaluateRollAtUnit converts a position to the
 * path's native units and hands it to EvaluateRoll. That takes its segment from the path's own
 * bounding search, not from the free function here.
 */
#include "presentation/cameras/CameraPathExtensions.h"

#include <algorithm>
#include <cmath>

namespace Pellomar::Extensions::CameraPathExtensions {

// The path exposes its standardisation, bounding search and control points publicly, so nothing
// here needs to reach into its internals.
float GetBoundingIndices(const Platform::SmoothPath& path, float pos, int& indexA, int& indexB) {
    float p = path.StandardizePosition(pos);
    const int count = path.WaypointCount();
    if (count < 2) {
        indexA = indexB = 0;
        return p;
    }
    indexA = static_cast<int>(std::floor(p));
    if (indexA >= count) {
        indexA = 0;
        p -= path.MaxPosition();
    }
    indexB = indexA + 1;
    // A position on the last waypoint has no next one: a looped path wraps to waypoint 0, an open
    // one steps back a segment. With four waypoints and p = 3.0 the open path gives 2 and 3, so p
    // - indexA is 1, the end of that segment.
    if (indexB == count) {
        if (path.Looped) {
            indexB = 0;
        } else {
            --indexA;
            --indexB;
        }
    }
    return p;
}

float EvaluateRoll(const Platform::SmoothPath& path, float pos) {
    if (path.WaypointCount() == 0) return 0.0f;
    int a = 0, b = 0;
    const float p = path.GetBoundingIndices(pos, a, b);
    const auto& waypoints = path.Waypoints();
    if (a == b) return waypoints[static_cast<std::size_t>(a)].Roll;
    // Brings the cached control points up to date before their rolls are read below.
    path.RefreshControlPoints();
    const float s = std::clamp(p - static_cast<float>(a), 0.0f, 1.0f);
    const float r0 = waypoints[static_cast<std::size_t>(a)].Roll;
    const float r1 = path.ControlPoints1()[static_cast<std::size_t>(a)].Roll;
    const float r2 = path.ControlPoints2()[static_cast<std::size_t>(a)].Roll;
    const float r3 = waypoints[static_cast<std::size_t>(b)].Roll;
    const float u = 1.0f - s;
    return u * u * u * r0 + 3.0f * u * u * s * r1 + 3.0f * u * s * s * r2 + s * s * s * r3;
}

float EvaluateRollAtUnit(const Platform::SmoothPath& path, float pos, Platform::PathUnits units) {
    return EvaluateRoll(path, path.ToNativePathUnits(pos, units));
}

}  // namespace Pellomar::Extensions::CameraPathExtensions
