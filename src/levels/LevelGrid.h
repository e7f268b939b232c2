// Reader for stage files (`NAME.level`): an optional `key: value` header followed by a text grid of blocks.
// Owns the parsed grid and its validation; it builds no scene objects (the level importer does that)
// and knows nothing about the rules of play (see LevelSolver.h).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel::Levels {

// Same values as the field's block type, so a cast converts one into the other.
enum class LevelCellType { Base = 0, Hard = 1 };

struct LevelCell {
    int col = 0;  // 0 = leftmost cell (smallest X)
    int row = 0;  // 0 = first grid line of the file (largest Z)
    int hp = 1;
    bool isStart = false;
    LevelCellType type = LevelCellType::Base;
};

// Grammar, one line at a time ('\r' at line ends is dropped):
//   - blank lines and lines whose first non-blank character is '#' are skipped anywhere;
//   - before the first grid line, `key: value` lines form the header (keys: letters, digits, '_', '-');
//     known keys: `name`, `pitch` (float of at least 1, default 1), `palette`/`colors` (free text),
//     `hint` (free text, e.g. `swipe-right`); every key, known or not, is kept in `header`;
//   - every other line is a grid row of whitespace-separated cells:
//       `.` no block, `1`-`9` Base block with that many hp, `S` start block (1 hp),
//       `S1`-`S9` start block with that many hp, `X` Hard block.
// A grid needs a start block and at least MIN_BREAKABLE_BLOCKS breakable (non-`X`) blocks.
// Rows may differ in length: cells missing at the end of a short row are empty. `width` is the
// longest row, `height` the number of grid lines. `name` defaults to the file's stem.
struct LevelGrid {
    static constexpr int MAX_SIDE = 64;  // beyond this a file is rejected rather than trusted
    static constexpr int MIN_BREAKABLE_BLOCKS = 2;
    static constexpr float MIN_PITCH = 1.0f;

    std::string name;
    float pitch = 1.0f;
    std::string palette;  // from `palette` or `colors`; empty when absent
    std::string hint;     // empty when absent
    std::map<std::string, std::string> header;
    int width = 0;
    int height = 0;
    std::vector<LevelCell> cells;  // real blocks only, in file order: row by row, left to right
    int startIndex = -1;           // index in `cells` of the start block

    const LevelCell& StartCell() const { return cells[static_cast<size_t>(startIndex)]; }
    // Index in `cells` of the block at (col, row), or -1 for an empty or out-of-grid square.
    int CellIndexAt(int col, int row) const;
    int BaseBlockCount() const;
    int HardBlockCount() const;
};

// Both return no value on a malformed file, after one error line naming the file, line and column.
std::optional<LevelGrid> ParseLevelText(std::string_view text, std::string_view nameForErrors);
std::optional<LevelGrid> LoadLevelFile(const std::string& path);
// The grammar alone, without the rules that make a grid a playable level (any positive pitch, any
// number of breakable blocks): for fields built in code by tests and tools, never for level files.
std::optional<LevelGrid> ParseFieldText(std::string_view text, std::string_view nameForErrors);

// The text of a level file that reads back as `grid`: `name` first, then the other header keys in key
// order (the pitch too when it is not 1), a blank line and the grid with one space between cells.
std::string WriteLevelText(const LevelGrid& grid);

}  // namespace Vantrel::Levels
