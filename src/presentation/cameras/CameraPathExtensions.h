// Roll along a smooth camera path, evaluated from the path's waypoints and cached control points.
// Stateless; the path owns its data.
#pragma once
#include "platform/cameras/SmoothPath.h"

namespace Pellomar::Extensions::CameraPathExtensions {

float EvaluateRollAtUnit(const Platform::SmoothPath& path, float pos, Platform::PathUnits units);
float EvaluateRoll(const Platform::SmoothPath& path, float pos);
float GetBoundingIndices(const Platform::SmoothPath& path, float pos, int& indexA, int& indexB);

}  // namespace Pellomar::Extensions::CameraPathExtensions
