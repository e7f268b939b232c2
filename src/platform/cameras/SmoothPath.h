// A smooth camera path: waypoints (local position and roll) joined by cubic Bezier segments whose
// inner control points the path derives itself (one pair per waypoint, cached until the waypoints or
// the looped flag change), evaluated by position in waypoint units, distance or a 0..1 fraction.
// PathFollower moves an object (a dolly camera) along one.
#pragma once
#include <span>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/EnumNames.h"
#include "platform/scene/Transform.h"

namespace Platform {

struct PathWaypoint {
    glm::vec3 Position{0.0f};  // in the path object's local space
    float Roll = 0.0f;         // degrees about the path's direction

    friend bool operator==(const PathWaypoint&, const PathWaypoint&) = default;
    template <class V>
    void Fields(V& v) {
        v("Position", Position);
        v("Roll", Roll);
    }
};

// Native units: waypoint index plus the fraction along the next segment.
enum class PathUnits { PathUnits, Distance, Normalized };

template <>
struct EnumNames<PathUnits> {
    static std::span<const char* const> Get() {
        static const char* const names[] = {"PathUnits", "Distance", "Normalized"};
        return names;
    }
};

class SmoothPath : public Component {
public:
    bool Looped = false;
    int Resolution = 20;  // samples per segment of the distance table

    const std::vector<PathWaypoint>& Waypoints() const { return _waypoints; }
    void SetWaypoints(std::vector<PathWaypoint> waypoints) { _waypoints = std::move(waypoints); }
    int WaypointCount() const { return static_cast<int>(_waypoints.size()); }

    float MinPosition() const { return 0.0f; }
    // The last position in native units: the waypoint count minus one, plus one when looped.
    float MaxPosition() const;
    // Wraps (looped) or clamps (open) a native position into the path.
    float StandardizePosition(float pos) const;
    // The waypoints around pos; returns the standardised position measured from waypoint indexA's
    // side (so pos - indexA is the fraction along the segment).
    float GetBoundingIndices(float pos, int& indexA, int& indexB) const;

    // Recomputes the control points when the waypoints or the looped flag changed since last time.
    void RefreshControlPoints() const;
    const std::vector<PathWaypoint>& ControlPoints1() const;
    const std::vector<PathWaypoint>& ControlPoints2() const;

    glm::vec3 EvaluateLocalPosition(float pos) const;
    glm::vec3 EvaluatePosition(float pos) const;  // world space
    glm::vec3 EvaluateTangent(float pos) const;   // world space, not normalised
    float EvaluateRoll(float pos) const;
    // Looking along the tangent with world up, turned by the roll.
    glm::quat EvaluateOrientation(float pos) const;

    float PathLength() const;
    float ToNativePathUnits(float pos, PathUnits units) const;
    float FromNativePathUnits(float pos, PathUnits units) const;
    glm::vec3 EvaluatePositionAtUnit(float pos, PathUnits units) const {
        return EvaluatePosition(ToNativePathUnits(pos, units));
    }
    float EvaluateRollAtUnit(float pos, PathUnits units) const {
        return EvaluateRoll(ToNativePathUnits(pos, units));
    }

    void Reflect(Reflector& r) override;

private:
    PathWaypoint Segment(int a, int b, float s) const;
    void RefreshDistances() const;

    std::vector<PathWaypoint> _waypoints;
    mutable std::vector<PathWaypoint> _cp1, _cp2, _cachedFor;
    mutable bool _cachedLooped = false;
    mutable bool _cacheValid = false;
    mutable std::vector<float> _distances;  // cumulative, Resolution samples per segment
    mutable int _distanceResolution = 0;
};

class PathFollower : public Component {
public:
    Ref<SmoothPath> Path;
    float Position = 0.0f;
    PathUnits Units = PathUnits::PathUnits;
    float Speed = 0.0f;  // units per second
    bool Orient = true;

    // Places the object at Position on the path.
    void Apply();

    void Reflect(Reflector& r) override;
    void OnFrame() override;
};

}  // namespace Platform
