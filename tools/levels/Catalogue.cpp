/*
 * Turns catalogue.json into one flat list of entries, then loads and optionally grades the level
 * file behind each. ReadCatalogue checks the shape of the whole document before it adds the first
 * entry, so the later conversions cannot meet a wrong type. Ordered and Pool afterwards pick their
 * share out of the same list without copying levels.
 */
#include "Catalogue.h"

#include "levels/LevelErrors.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace Vantrel::Tools {

// The pointers lead into `entries`, so they are valid only while the catalogue lives and its list
// is not changed.
std::vector<const CatalogueEntry*> Catalogue::Ordered() const {
    std::vector<const CatalogueEntry*> out;
    for (const auto& e : entries)
        if (e.list == "order") out.push_back(&e);
    return out;
}

std::vector<const CatalogueEntry*> Catalogue::Pool() const {
    std::vector<const CatalogueEntry*> out;
    for (const auto& e : entries)
        if (e.list == "pool") out.push_back(&e);
    return out;
}

// An unreadable level file does not make this return false: its entry stays, with an empty `grid`
// that callers must test for. Entries are appended, so `out` should start empty.
bool ReadCatalogue(const fs::path& levelsDir, bool grade, const Levels::GraderOptions& options,
                   Catalogue& out) {
    const fs::path path = levelsDir / "catalogue.json";
    out.levelsDir = levelsDir;
    std::ifstream in(path);
    if (!in) {
        Levels::ReportLevelError("catalogue '" + path.string() + "' cannot be opened");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off; a syntax error gives a discarded value, which is
    // tested below.
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    auto fail = [&](const std::string& why) {
        Levels::ReportLevelError("catalogue '" + path.string() + "': " + why);
        return false;
    };
    if (json.is_discarded() || !json.is_object()) return fail("not a JSON object");
    for (const char* key : {"LevelsByOrder", "Items"}) {
        if (!json.contains(key) || !json[key].is_array())
            return fail(std::string("'") + key + "' must be an array");
        for (const auto& item : json[key])
            if (!item.is_string()) return fail(std::string("'") + key + "' must hold only file names");
    }
    if (!json.contains("RandomStartIndex") || !json["RandomStartIndex"].is_number_integer())
        return fail("'RandomStartIndex' must be an integer");
    const auto& ordered = json["LevelsByOrder"];
    const auto& items = json["Items"];
    const auto start = json["RandomStartIndex"].get<long long>();
    if (ordered.empty()) return fail("'LevelsByOrder' is empty");
    // A start equal to the number of items is refused too, so the pool holds at least one level.
    if (start < 0 || start >= static_cast<long long>(items.size()))
        return fail("'RandomStartIndex' " + std::to_string(start) + " leaves no level for the random pool");
    for (size_t i = 0; i < ordered.size(); ++i)
        out.entries.push_back({"order", static_cast<int>(i) + 1, ordered[i].get<std::string>(), {}, {}});
    for (size_t i = static_cast<size_t>(start); i < items.size(); ++i)
        out.entries.push_back({"pool", static_cast<int>(i), items[i].get<std::string>(), {}, {}});

    // Holds pointers into `out.entries`, which works because the list no longer grows from here
    // on.
    std::map<std::string, const CatalogueEntry*> done;
    for (auto& e : out.entries) {
        // A file that could not be read is remembered as well, so it is not loaded again when it
        // is listed twice.
        if (const auto it = done.find(e.file); it != done.end()) {
            e.grid = it->second->grid;
            e.grade = it->second->grade;
            continue;
        }
        e.grid = Levels::LoadLevelFile((levelsDir / e.file).string());
        if (e.grid && grade) e.grade = Levels::GradeLevel(*e.grid, options);
        done.emplace(e.file, &e);
    }
    return true;
}

}  // namespace Vantrel::Tools
