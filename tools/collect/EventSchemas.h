// The JSON Schemas of the game's events and of the contexts it sends, as a studio hosts them in its
// schema registry (the repository's schemas/ folder, built into the program), and the check an
// enrich step makes: a self-describing document is valid when its schema is known and its data
// matches it.
#pragma once
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace Collect {

struct SchemaVerdict {
    bool Known = false;  // the address names a schema this collector has
    bool Valid = false;
    std::string Reason;  // one of a few texts per schema (what is counted), empty when valid
    std::string Detail;  // what exactly failed, with the offending value
};

// "iglu:vendor/name/jsonschema/1-0-0"
SchemaVerdict CheckAgainstSchema(const std::string& address, const nlohmann::json& data);
// Every address known, for tests.
std::vector<std::string> KnownSchemas();

}  // namespace Collect
