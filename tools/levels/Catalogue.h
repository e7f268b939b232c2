// The shipped catalogue as the level tools see it: catalogue.json's ordered list and random pool, each
// entry with its file, parsed grid and grade. Reads files only; the rules are the level library's.
#pragma once
#include "levels/LevelGrader.h"
#include "levels/LevelGrid.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel::Tools {

struct CatalogueEntry {
    std::string list;  // "order" or "pool"
    int position = 0;  // 1-based level number in the ordered list; the item index in the pool
    std::string file;  // relative to the levels folder
    std::optional<Levels::LevelGrid> grid;  // none when the file cannot be read
    Levels::LevelGrade grade;
};

struct Catalogue {
    std::filesystem::path levelsDir;
    std::vector<CatalogueEntry> entries;  // ordered levels first, then the pool

    std::vector<const CatalogueEntry*> Ordered() const;
    std::vector<const CatalogueEntry*> Pool() const;
};

// Reads `levelsDir/catalogue.json` and every level file it names; grades each file once when
// `grade` (a file in both lists shares its grade). False after one error line on a bad catalogue.
bool ReadCatalogue(const std::filesystem::path& levelsDir, bool grade, const Levels::GraderOptions& options,
                   Catalogue& out);

}  // namespace Vantrel::Tools
