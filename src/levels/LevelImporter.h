// Turns a parsed level grid into a detached stage template: a Stage object with a Field child holding
// one block per cell, cloned from the block templates and laid on the grid with the field's pitch.
// It owns the mapping from file to scene objects; the grammar is LevelGrid's, the rules the field's.
#pragma once
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string>

#include "levels/LevelGrid.h"
#include "platform/scene/SceneObject.h"

namespace Vantrel::Levels {

// Position of a grid square relative to the field: +X to the right, +Z toward the first grid line.
glm::vec3 CellLocalPosition(const LevelGrid& grid, int col, int row);

class LevelImporter {
public:
    static constexpr const char* BASE_BLOCK_TEMPLATE = "templates/blocks/base.json";
    static constexpr const char* HARD_BLOCK_TEMPLATE = "templates/blocks/hard.json";
    // A block counts as standing at a probed grid point within this share of the pitch.
    static constexpr float CHECK_THRESHOLD_SHARE = 0.3f;
    // Number of base-cube colour indices the blocks cycle through.
    static constexpr int BASE_COLOR_COUNT = 2;

    // The stage template for a grid; none (with one error line) when a block template is missing.
    static std::shared_ptr<Platform::SceneObject> BuildStage(const LevelGrid& grid);
    // Reads and builds a level file: a path below the assets folder, or a file path that exists.
    // None after one error line naming the file, line and column.
    static std::shared_ptr<Platform::SceneObject> ImportFile(const std::string& path);
    // The grid of a level file, read the same way ImportFile reads it.
    static std::optional<LevelGrid> ReadFile(const std::string& path);
};

}  // namespace Vantrel::Levels
