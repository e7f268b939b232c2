/*
 * Solves the catalogue's levels for their pars, and makes the level of a given day. Both jobs read
 * the catalogue without grading it, and write files through one helper that replaces the target in
 * a single step. Their results serve as exit statuses: 0 for done, 1 when some level could not be
 * solved or made, 2 for bad input or a file that cannot be written.
 */
#include "Comeback.h"

#include "Catalogue.h"
#include "levels/LevelDaily.h"
#include "levels/LevelSolver.h"
#include "levels/LevelSymmetry.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace Vantrel::Levels;

namespace Vantrel::Tools {

namespace {
// The text goes to a neighbour of `out` and is then renamed over it, so a reader finds the old
// file or the whole new one. Being in the same folder keeps the rename within one file system.
bool WriteFileAtomically(const fs::path& out, const std::string& text) {
    std::error_code ec;
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
    const fs::path temporary = out.string() + ".tmp";
    {
        // The inner block closes the stream before the rename; Windows does not rename a file that
        // is held open this way.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush()) {
            std::fprintf(stderr, "vantrel-levels: cannot write '%s'\n", temporary.string().c_str());
            return false;
        }
    }
    fs::rename(temporary, out, ec);
    if (ec) {
        std::fprintf(stderr, "vantrel-levels: cannot write '%s': %s\n", out.string().c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}
}  // namespace

int WritePars(const fs::path& assets, const fs::path& out, size_t maxStates) {
    Catalogue catalogue;
    if (!ReadCatalogue(assets / "levels", false, {}, catalogue)) return 2;
    SolverOptions options;
    options.maxStates = maxStates;
    std::map<std::string, int> pars;
    int failures = 0;
    for (const auto& entry : catalogue.entries) {
        const std::string key = "levels/" + entry.file;
        // A file that is in both lists is solved only once.
        if (pars.count(key)) continue;
        if (!entry.grid) {
            ++failures;
            continue;
        }
        const SolveResult result = SolveLevel(*entry.grid, options);
        if (result.status != SolveStatus::Solved) {
            std::fprintf(stderr, "vantrel-levels: %s has no par (%s)\n", entry.file.c_str(),
                         result.status == SolveStatus::Unsolvable ? "unsolvable" : "too many states");
            ++failures;
            continue;
        }
        // The par is the number of moves in the solver's answer.
        pars[key] = static_cast<int>(result.moves.size());
    }
    nlohmann::ordered_json json;
    // Made before the loop so that a catalogue without pars still gives an empty object.
    json["pars"] = nlohmann::ordered_json::object();
    for (const auto& [key, par] : pars) json["pars"][key] = par;
    if (!WriteFileAtomically(out, json.dump(1) + "\n")) return 2;
    std::printf("%zu pars written to %s\n", pars.size(), out.string().c_str());
    // The pars that were found are written even when some levels failed; the status tells the
    // caller that the table has gaps.
    return failures == 0 ? 0 : 1;
}

int WriteDaily(const std::string& dateText, const fs::path& out, const fs::path& assets) {
    const auto date = ParseDate(dateText);
    if (!date) {
        std::fprintf(stderr, "vantrel-levels: bad date '%s' (YYYY-MM-DD, a real day from 2000 on)\n",
                     dateText.c_str());
        return 2;
    }
    Catalogue catalogue;
    if (!ReadCatalogue(assets / "levels", false, {}, catalogue)) return 2;
    std::vector<std::string> avoid;
    // The keys of the readable catalogue levels go to MakeDailyLevel as the ones to avoid.
    for (const auto& entry : catalogue.entries)
        if (entry.grid) avoid.push_back(CanonicalKey(*entry.grid));
    const auto daily = MakeDailyLevel(*date, avoid);
    if (!daily) {
        std::fprintf(stderr, "vantrel-levels: no level could be made for %s\n", dateText.c_str());
        return 1;
    }
    if (out.empty()) {
        // Only the level's text goes to standard output, so it can be piped into a file as it is.
        std::fwrite(daily->text.data(), 1, daily->text.size(), stdout);
        return 0;
    }
    return WriteFileAtomically(out, daily->text) ? 0 : 2;
}

}  // namespace Vantrel::Tools
