// The shipped level set as the level editor compares a drawing with it, written when the page is built
// (run under node on the building machine's files): every level of the catalogue in its order, with its
// text, the signature of its state graph and its grade. The editor reads this file instead of searching
// the whole set in the designer's browser.
//   vantrel-editor-shipped ASSETS_DIR OUT.json
// {"ordered": [LEVEL, ...], "pool": [LEVEL, ...]} where LEVEL is {"number": n (1-based, in its list),
//  "file": "ordered/x.level", "name": "...", "text": "...", "hash": "16 hex digits" or null, "states": n,
//  "moves": n, "choice_difficulty": x or null, "difficulty": x or null}
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "levels/LevelEquivalence.h"
#include "levels/LevelErrors.h"
#include "levels/LevelGrader.h"
#include "levels/LevelGrid.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace Vantrel::Levels;

// The biggest shipped level searches well within this; a level past it is listed without figures.
constexpr size_t MAX_STATES = 4000000;

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream body;
    body << in.rdbuf();
    text = body.str();
    return true;
}

Json Profile(const std::string& assets, const std::string& file, int number) {
    std::string text;
    if (!ReadFile(assets + "/levels/" + file, text)) {
        std::cerr << "vantrel-editor-shipped: cannot read levels/" << file << "\n";
        return nullptr;
    }
    const auto grid = ParseLevelText(text, file);
    if (!grid) return nullptr;
    Json level = {{"number", number}, {"file", file}, {"name", grid->name}, {"text", text}};
    GraderOptions limits;
    limits.maxStates = MAX_STATES;
    const LevelGrade grade = GradeLevel(*grid, limits);
    const bool graded = grade.status == GradeStatus::Graded;
    const auto graph = BuildStateGraph(*grid, limits);
    if (graph) {
        const PuzzleSignature signature = SignatureOf(*graph);
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016" PRIx64, signature.hash);
        level["hash"] = hash;
        level["states"] = signature.states;
        level["moves"] = signature.moves;
    } else {
        level["hash"] = nullptr;
    }
    level["choice_difficulty"] = graded ? Json(grade.choiceDifficulty) : Json(nullptr);
    level["difficulty"] = graded ? Json(grade.difficulty) : Json(nullptr);
    return level;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vantrel-editor-shipped ASSETS_DIR OUT.json\n";
        return 2;
    }
    SetLevelErrorSink([](std::string_view line) { std::cerr << "vantrel-editor-shipped: " << line << "\n"; });
    const std::string assets = argv[1];
    std::string catalogueText;
    if (!ReadFile(assets + "/levels/catalogue.json", catalogueText)) {
        std::cerr << "vantrel-editor-shipped: cannot read levels/catalogue.json\n";
        return 1;
    }
    const Json catalogue = Json::parse(catalogueText, nullptr, false);
    if (!catalogue.is_object()) {
        std::cerr << "vantrel-editor-shipped: levels/catalogue.json is not a JSON object\n";
        return 1;
    }
    Json out = {{"ordered", Json::array()}, {"pool", Json::array()}};
    const std::pair<const char*, const char*> lists[] = {{"LevelsByOrder", "ordered"}, {"Items", "pool"}};
    for (const auto& [key, name] : lists) {
        if (!catalogue.contains(key) || !catalogue[key].is_array()) continue;
        int number = 0;
        for (const auto& file : catalogue[key]) {
            ++number;
            if (!file.is_string()) continue;
            Json level = Profile(assets, file.get<std::string>(), number);
            if (!level.is_null()) out[name].push_back(std::move(level));
        }
    }
    std::ofstream o(argv[2], std::ios::binary);
    o << out.dump();
    if (!o) {
        std::cerr << "vantrel-editor-shipped: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
