// Small pictures drawn in code for the UI, so they need no image files: a five-pointed star (filled or
// empty) and an arrow pointing along a swipe. Each is an RGBA image with smooth edges (4x4 samples per
// pixel), row 0 at the top.
#pragma once
#include <glm/vec4.hpp>
#include <memory>

#include "core/Direction.h"
#include "platform/image/Image.h"

namespace Pellomar::UI {

std::shared_ptr<const Platform::Image> StarPicture(bool filled);
std::shared_ptr<const Platform::Image> ArrowPicture(Vantrel::Objects::Direction direction);

}  // namespace Pellomar::UI
