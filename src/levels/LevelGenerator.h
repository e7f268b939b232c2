// Makes new levels that are proven solvable: a shape is drawn (rooms, frames, lattices, mirrored
// blobs), a walk of slides is laid inside it so that it wins by construction, hit points count how often
// each block is left, Hard blocks go where no slide passes, and the grader keeps only levels inside the
// asked difficulty band with real choices in them, none the same puzzle as another or as a level to
// avoid. Deterministic: the same options give the same levels.
// Pure rules: no scene, no platform, no files.
#pragma once
#include "levels/LevelEquivalence.h"
#include "levels/LevelGrader.h"
#include "levels/LevelGrid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel::Levels {

struct GeneratorOptions {
    uint64_t seed = 1;
    int width = 8;  // every level fills exactly this bounding box
    int height = 8;
    int count = 1;
    double minDifficulty = 0;
    double maxDifficulty = 1e9;
    int minTraps = 0;  // trap steps along the shortest solution (LevelGrade::trapSteps)
    int maxTraps = 1'000'000;
    std::optional<LevelMechanics> mechanics;     // when set, each level uses exactly these mechanics
    std::vector<std::string> avoidKeys;          // CanonicalKey of levels that exist already
    const PuzzleIndex* avoidPuzzles = nullptr;   // and their state graphs: no level is the same puzzle
    std::vector<std::string> avoidNames;         // names taken already
    size_t maxStates = 20'000;                   // candidates with more reachable states are dropped
    size_t maxBytes = DEFAULT_MAX_SEARCH_BYTES;  // and so are those whose search would hold more
    int maxAttempts = 0;                         // candidates tried before stopping short; 0 = 4000 per level
};

struct GeneratedLevel {
    LevelGrid grid;  // named, with the grid header it is written with
    LevelGrade grade;
    std::string text;  // the level file, as WriteLevelText writes it
    int attempt = 0;   // the candidate number that became this level
};

// Up to `count` levels; fewer only when `maxAttempts` runs out first.
std::vector<GeneratedLevel> GenerateLevels(const GeneratorOptions& options);

}  // namespace Vantrel::Levels
