// The schemas folder built into the collector: iglu address -> JSON Schema text.
#pragma once
#include <map>
#include <string>

namespace Collect {

const std::map<std::string, std::string>& SchemaTexts();

}  // namespace Collect
