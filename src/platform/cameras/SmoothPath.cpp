/*
 * Fits a smooth cubic Bezier curve through the waypoints and moves objects along it. The whole
 * part of a path position picks the segment and the fraction is the Bezier parameter within it.
 * Control points and a table of travelled distances are caches rebuilt on demand inside const
 * methods; the table is built from the control points, so they are refreshed first. A follower
 * advances its position in its chosen units, converts it to path units and evaluates the curve
 * there.
 */
#include "platform/cameras/SmoothPath.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/time/Time.h"

namespace Platform {

PLATFORM_COMPONENT(SmoothPath);
PLATFORM_COMPONENT(PathFollower);

namespace {
// Roll rides in w, so the same solver and Bezier code smooth position and roll together.
glm::vec4 V(const PathWaypoint& w) { return glm::vec4(w.Position, w.Roll); }
PathWaypoint W(const glm::vec4& v) { return PathWaypoint{glm::vec3(v), v.w}; }
template <class T>
T Bezier(const T& p0, const T& p1, const T& p2, const T& p3, float s) {
    const float u = 1.0f - s;
    return u * u * u * p0 + 3.0f * u * u * s * p1 + 3.0f * u * s * s * p2 + s * s * s * p3;
}
// Derivative of the curve by s, so its length is the speed per path unit and not 1.
template <class T>
T BezierTangent(const T& p0, const T& p1, const T& p2, const T& p3, float s) {
    const float u = 1.0f - s;
    return 3.0f * u * u * (p1 - p0) + 6.0f * u * s * (p2 - p1) + 3.0f * s * s * (p3 - p2);
}
}  // namespace

// Counts segments: four waypoints give 3 on an open path and 4 on a loop, where the last one leads
// back to the start.
float SmoothPath::MaxPosition() const {
    const int n = WaypointCount();
    if (n < 1) return 0.0f;
    return static_cast<float>(Looped ? n : n - 1);
}

float SmoothPath::StandardizePosition(float pos) const {
    const float max = MaxPosition();
    // NaN and infinity would pass through or spoil the steps below, so they map to the start.
    if (!std::isfinite(pos)) return 0.0f;
    if (Looped && max > 0.0f) {
        float p = std::fmod(pos, max);
        // fmod keeps the sign of its input: on a loop of 4, -0.5 stays -0.5 and becomes 3.5 here.
        if (p < 0.0f) p += max;
        return p;
    }
    return std::clamp(pos, 0.0f, max);
}

// Returns the standardised position; the caller subtracts indexA to get the fraction. On a loop of
// four, 3.25 lies between waypoints 3 and 0 at 0.25.
float SmoothPath::GetBoundingIndices(float pos, int& indexA, int& indexB) const {
    float p = StandardizePosition(pos);
    const int n = WaypointCount();
    if (n < 2) {
        indexA = indexB = 0;
        return p;
    }
    indexA = static_cast<int>(std::floor(p));
    // A tiny negative loop position can round up to exactly the maximum when wrapped; that is the
    // start again.
    if (indexA >= n) {
        p -= MaxPosition();
        indexA = 0;
    }
    indexB = indexA + 1;
    if (indexB == n) {
        if (Looped) {
            indexB = 0;
        } else {
            // The end of an open path has no next waypoint, so it counts as the end of the last
            // segment: with four waypoints, position 3 gives indices 2 and 3 and a fraction of 1.
            --indexB;
            --indexA;
        }
    }
    return p;
}

void SmoothPath::RefreshControlPoints() const {
    // Comparing against a full copy of the waypoints catches every edit without a change flag, at
    // the cost of one pass over them per call.
    if (_cacheValid && _cachedLooped == Looped && _cachedFor == _waypoints) return;
    const int n = WaypointCount();
    _cp1.assign(n, {});
    _cp2.assign(n, {});
    _cachedFor = _waypoints;
    _cachedLooped = Looped;
    _cacheValid = true;
    // Marks the distance table stale: the resolution it is compared with is at least 1, so 0
    // cannot match.
    _distanceResolution = 0;
    if (n < 2) {
        for (int i = 0; i < n; ++i) _cp1[i] = _cp2[i] = _waypoints[i];
        return;
    }
    std::vector<glm::vec4> k(n), p1(n, glm::vec4(0.0f));
    for (int i = 0; i < n; ++i) k[i] = V(_waypoints[i]);
    // Handled apart because the open-path equations below need two segments; here last would be 0
    // and last - 1 out of range. Control points at the thirds give a straight line at constant
    // speed.
    if (n == 2 && !Looped) {
        _cp1[0] = W(k[0] + (k[1] - k[0]) / 3.0f);
        _cp2[0] = W(k[0] + (k[1] - k[0]) * (2.0f / 3.0f));
        _cp1[1] = _cp2[1] = _waypoints[1];
        return;
    }
    // First control points of a curve continuous in slope and curvature at every waypoint; the system
    // is diagonally dominant, so a few Gauss-Seidel sweeps converge well below float precision.
    for (int i = 0; i < n; ++i) p1[i] = k[i];
    // Each sweep works in place, so later entries already use the new values of earlier ones.
    for (int sweep = 0; sweep < 60; ++sweep) {
        if (Looped) {
            for (int i = 0; i < n; ++i) {
                const int prev = (i + n - 1) % n, next = (i + 1) % n;
                p1[i] = (4.0f * k[i] + 2.0f * k[next] - p1[prev] - p1[next]) / 4.0f;
            }
        } else {
            // The end equations give zero curvature at both ends. For points at 0, 3 and 6 the
            // solution is 1 and 4: (0 + 6 - 4) / 2 = 1 and (24 + 6 - 2) / 7 = 4.
            const int last = n - 2;  // segments 0..n-2
            p1[0] = (k[0] + 2.0f * k[1] - p1[1]) / 2.0f;
            for (int i = 1; i < last; ++i)
                p1[i] = (4.0f * k[i] + 2.0f * k[i + 1] - p1[i - 1] - p1[i + 1]) / 4.0f;
            p1[last] = (8.0f * k[last] + k[last + 1] - 2.0f * p1[last - 1]) / 7.0f;
        }
    }
    const int segments = Looped ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const int next = (i + 1) % n;
        glm::vec4 p2;
        // Inside the path the second control point mirrors the next segment's first one through
        // the shared waypoint, which keeps the slope continuous. The last open segment has no next
        // one and uses the end condition. For 0, 3 and 6 this gives 2 and 5.
        if (!Looped && i == segments - 1)
            p2 = (k[next] + p1[i]) / 2.0f;
        else
            p2 = 2.0f * k[next] - p1[next];
        _cp1[i] = W(p1[i]);
        _cp2[i] = W(p2);
    }
    // No segment starts at the last open waypoint; the entries are filled so that both arrays
    // match the waypoints in length.
    if (!Looped) _cp1[n - 1] = _cp2[n - 1] = _waypoints[n - 1];
}

const std::vector<PathWaypoint>& SmoothPath::ControlPoints1() const {
    RefreshControlPoints();
    return _cp1;
}
const std::vector<PathWaypoint>& SmoothPath::ControlPoints2() const {
    RefreshControlPoints();
    return _cp2;
}

PathWaypoint SmoothPath::Segment(int a, int b, float s) const {
    RefreshControlPoints();
    s = std::clamp(s, 0.0f, 1.0f);
    return W(Bezier(V(_waypoints[a]), V(_cp1[a]), V(_cp2[a]), V(_waypoints[b]), s));
}

glm::vec3 SmoothPath::EvaluateLocalPosition(float pos) const {
    if (_waypoints.empty()) return glm::vec3(0.0f);
    int a, b;
    const float p = GetBoundingIndices(pos, a, b);
    // The indices are equal only when there is a single waypoint, which has no segment to
    // evaluate.
    if (a == b) return _waypoints[a].Position;
    return Segment(a, b, p - static_cast<float>(a)).Position;
}

glm::vec3 SmoothPath::EvaluatePosition(float pos) const {
    const glm::vec3 local = EvaluateLocalPosition(pos);
    return ObjectPtr() ? GetTransform().TransformPoint(local) : local;
}

glm::vec3 SmoothPath::EvaluateTangent(float pos) const {
    if (_waypoints.size() < 2) return glm::vec3(0.0f, 0.0f, 1.0f);
    int a, b;
    const float p = GetBoundingIndices(pos, a, b);
    // This method reads the control points directly instead of through Segment, so it must refresh
    // them itself.
    RefreshControlPoints();
    const float s = std::clamp(p - static_cast<float>(a), 0.0f, 1.0f);
    const glm::vec3 t =
        BezierTangent(_waypoints[a].Position, _cp1[a].Position, _cp2[a].Position, _waypoints[b].Position, s);
    return ObjectPtr() ? GetTransform().TransformDirection(t) : t;
}

float SmoothPath::EvaluateRoll(float pos) const {
    if (_waypoints.empty()) return 0.0f;
    int a, b;
    const float p = GetBoundingIndices(pos, a, b);
    if (a == b) return _waypoints[a].Roll;
    return Segment(a, b, p - static_cast<float>(a)).Roll;
}

glm::quat SmoothPath::EvaluateOrientation(float pos) const {
    glm::vec3 f = EvaluateTangent(pos);
    // The tangent can vanish, for example where waypoints coincide, and normalising it would
    // divide by zero.
    if (glm::dot(f, f) < 1e-10f) f = glm::vec3(0.0f, 0.0f, 1.0f);
    f = glm::normalize(f);
    glm::vec3 r = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), f);
    // A tangent along the Y axis leaves no sideways direction in the cross product, so X is taken.
    if (glm::dot(r, r) < 1e-8f) r = glm::vec3(1.0f, 0.0f, 0.0f);
    r = glm::normalize(r);
    const glm::quat look = glm::quat_cast(glm::mat3(r, glm::cross(f, r), f));
    // Roll is applied first, about the local forward axis, so it tilts the view without changing
    // where it points.
    return look * glm::angleAxis(glm::radians(EvaluateRoll(pos)), glm::vec3(0.0f, 0.0f, 1.0f));
}

// Entry i holds the summed chord length up to path position i / res, measured in the path's local
// space. Three segments at a resolution of 20 give 61 entries, the first being 0.
void SmoothPath::RefreshDistances() const {
    RefreshControlPoints();
    const int res = std::max(1, Resolution);
    if (_distanceResolution == res) return;
    _distanceResolution = res;
    _distances.assign(1, 0.0f);
    const int samples = static_cast<int>(MaxPosition() * static_cast<float>(res));
    glm::vec3 prev = EvaluateLocalPosition(0.0f);
    for (int i = 1; i <= samples; ++i) {
        const float p = static_cast<float>(i) / static_cast<float>(res);
        // The last sample of a loop is the start again; evaluate it unstandardised.
        const glm::vec3 cur = (Looped && i == samples) ? _waypoints[0].Position : EvaluateLocalPosition(p);
        _distances.push_back(_distances.back() + glm::length(cur - prev));
        prev = cur;
    }
}

float SmoothPath::PathLength() const {
    if (_waypoints.size() < 2) return 0.0f;
    RefreshDistances();
    return _distances.back();
}

// Looks up a distance in the table and interpolates. With distances 0, 2, 6 at resolution 1, a
// distance of 3 lies a quarter of the way from 2 to 6 and gives 1.25.
float SmoothPath::ToNativePathUnits(float pos, PathUnits units) const {
    if (units == PathUnits::PathUnits) return pos;
    const float length = PathLength();
    if (length <= 0.0f) return 0.0f;
    float d = units == PathUnits::Normalized ? pos * length : pos;
    // Adding the length between the two fmod calls brings negative distances into range: -1 on a
    // loop of 10 becomes 9.
    d = Looped ? std::fmod(std::fmod(d, length) + length, length) : std::clamp(d, 0.0f, length);
    auto it = std::upper_bound(_distances.begin(), _distances.end(), d);
    // No entry is greater than the full length, so the end of an open path lands here.
    if (it == _distances.end()) return MaxPosition();
    const size_t i = static_cast<size_t>(it - _distances.begin());
    const float d0 = _distances[i - 1], d1 = _distances[i];
    const float f = d1 > d0 ? (d - d0) / (d1 - d0) : 0.0f;
    return (static_cast<float>(i - 1) + f) / static_cast<float>(_distanceResolution);
}

// The reverse lookup: with the same distances 0, 2, 6, position 1.25 gives 3. Loop positions are
// wrapped first, so a loop's maximum gives 0.
float SmoothPath::FromNativePathUnits(float pos, PathUnits units) const {
    if (units == PathUnits::PathUnits) return pos;
    const float length = PathLength();
    if (length <= 0.0f) return 0.0f;
    const float p = StandardizePosition(pos) * static_cast<float>(_distanceResolution);
    // At the end of an open path this is the last entry, which has no successor to interpolate
    // towards.
    const size_t i = std::min(static_cast<size_t>(std::floor(p)), _distances.size() - 1);
    const float f = p - static_cast<float>(i);
    const float d = i + 1 < _distances.size() ? glm::mix(_distances[i], _distances[i + 1], f) : _distances[i];
    return units == PathUnits::Normalized ? d / length : d;
}

void SmoothPath::Reflect(Reflector& r) {
    r.Field("Waypoints", _waypoints);
    r.Field("Looped", Looped);
    r.Field("Resolution", Resolution);
}

void PathFollower::Apply() {
    SmoothPath* path = Path.Get();
    if (!path) return;
    // Equal steps in distance units cover roughly equal lengths of curve; in path units each
    // segment takes equal time, however long it is.
    const float native = path->ToNativePathUnits(Position, Units);
    GetTransform().SetPosition(path->EvaluatePosition(native));
    if (Orient)
        GetTransform().SetRotation(path->ObjectPtr()
                                       ? path->GetTransform().Rotation() * path->EvaluateOrientation(native)
                                       : path->EvaluateOrientation(native));
}

void PathFollower::OnFrame() {
    // Speed is in the chosen units per second: 0.1 in Normalized takes 10 seconds for the whole
    // path. Position itself is not wrapped or clamped; that happens during conversion and
    // evaluation.
    Position += Speed * Time::DeltaTime();
    Apply();
}

void PathFollower::Reflect(Reflector& r) {
    r.Ref("Path", Path);
    r.Field("Position", Position);
    r.Field("Units", Units);
    r.Field("Speed", Speed);
    r.Field("Orient", Orient);
}

}  // namespace Platform
