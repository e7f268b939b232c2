// Forward declarations of the toolkit's pool, template factory, safe area and touch tracker, for headers that
// only point to them. Owns nothing; each type is defined by its own header in src/toolkit/.
#pragma once

namespace Pellomar::Tools {
class TemplateFactory;
}  // namespace Pellomar::Tools
