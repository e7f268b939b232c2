#include "EventSchemas.h"

#include <nlohmann/json.hpp>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include <map>
#include <memory>

#include "SchemaTexts.h"

namespace Collect {

namespace {

struct Compiled {
    std::map<std::string, std::unique_ptr<valijson::Schema>> schemas;
    std::map<std::string, nlohmann::json> properties;
};

const Compiled& Registry() {
    static const Compiled compiled = [] {
        Compiled c;
        for (const auto& [address, text] : SchemaTexts()) {
            const nlohmann::json doc = nlohmann::json::parse(text);
            auto schema = std::make_unique<valijson::Schema>();
            // Registry schemas are written to draft 4, the draft their meta-schema builds on.
            valijson::SchemaParser parser(valijson::SchemaParser::kDraft4);
            valijson::adapters::NlohmannJsonAdapter adapter(doc);
            parser.populateSchema(adapter, *schema);
            c.schemas.emplace(address, std::move(schema));
            c.properties.emplace(address, doc.value("properties", nlohmann::json::object()));
        }
        return c;
    }();
    return compiled;
}

std::string Path(const std::vector<std::string>& context) {
    std::string path;
    for (const auto& part : context)
        if (part != "<root>") path += part;
    return path.empty() ? "the document" : path;
}

}  // namespace

SchemaVerdict CheckAgainstSchema(const std::string& address, const nlohmann::json& data) {
    SchemaVerdict verdict;
    const auto& registry = Registry();
    auto it = registry.schemas.find(address);
    if (it == registry.schemas.end()) {
        verdict.Reason = "no schema is known for the event";
        verdict.Detail = address;
        return verdict;
    }
    verdict.Known = true;
    valijson::Validator validator;
    valijson::ValidationResults results;
    valijson::adapters::NlohmannJsonAdapter target(data);
    if (validator.validate(*it->second, target, &results)) {
        verdict.Valid = true;
        return verdict;
    }
    // The first error names the field that is wrong; the value is in the detail only, so counting by
    // reason stays a short list however many values strangers send.
    valijson::ValidationResults::Error error;
    std::string path = "the document";
    std::string detail;
    while (results.popError(error)) {
        if (detail.empty()) path = Path(error.context);
        if (detail.size() < 400) detail += Path(error.context) + ": " + error.description + "; ";
    }
    // Field names come from the schema only when unknown fields are refused by it, so a name a
    // stranger made up never becomes a reason of its own.
    if (path.find('[') != std::string::npos) {
        const std::string field = path.substr(path.find('[') + 1, path.find(']') - path.find('[') - 1);
        if (!registry.properties.at(address).contains(field)) path = "an unknown field";
    }
    const size_t slash = address.find('/');
    const size_t name = address.find('/', slash + 1);
    verdict.Reason =
        "'" + address.substr(slash + 1, name - slash - 1) + "' does not match its schema at " + path;
    verdict.Detail = detail;
    return verdict;
}

std::vector<std::string> KnownSchemas() {
    std::vector<std::string> out;
    for (const auto& [address, text] : SchemaTexts()) out.push_back(address);
    return out;
}

}  // namespace Collect
