// The JSON document type by name only, for headers that hand documents around without reading them.
// Code that reads, builds or prints a document includes platform/scene/Json.h instead.
#pragma once
#include <nlohmann/json_fwd.hpp>

namespace Platform {

using Json = nlohmann::ordered_json;

}  // namespace Platform
