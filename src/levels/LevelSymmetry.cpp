/*
 * Reduces a level to a text that ignores where its field lies and how it is turned or mirrored.
 * The blocks are cropped to their bounding box and coded one character per cell, with '.' for
 * gaps; the smallest of the eight orientations' texts is the key.
 */
#include "levels/LevelSymmetry.h"

#include <algorithm>
#include <climits>

namespace Vantrel::Levels {

std::string CanonicalKey(const LevelGrid& grid) {
    if (grid.cells.empty()) return {};
    int minCol = INT_MAX, minRow = INT_MAX, maxCol = INT_MIN, maxRow = INT_MIN;
    for (const auto& c : grid.cells) {
        minCol = std::min(minCol, c.col);
        maxCol = std::max(maxCol, c.col);
        minRow = std::min(minRow, c.row);
        maxRow = std::max(maxRow, c.row);
    }
    const int w = maxCol - minCol + 1;
    const int h = maxRow - minRow + 1;
    std::vector<char> code(static_cast<size_t>(w * h), '.');
    for (const auto& c : grid.cells) {
        char ch = c.type == LevelCellType::Hard ? 'X' : static_cast<char>('0' + c.hp);
        // Replaces the digit set above: a start with 2 hit points is 'b', a plain block '2'.
        if (c.isStart) ch = static_cast<char>('a' + c.hp - 1);
        code[static_cast<size_t>((c.row - minRow) * w + (c.col - minCol))] = ch;
    }
    std::string best;
    // Bit 4 swaps the axes; bits 1 and 2 flip the source column and row. A start with 1 hit point
    // left of a block with 2 gives "2x1:a2/", "2x1:2a/", "1x2:a/2/" and "1x2:2/a/"; the last sorts
    // first.
    for (int t = 0; t < 8; ++t) {
        const bool transpose = (t & 4) != 0;
        const int outW = transpose ? h : w;
        const int outH = transpose ? w : h;
        std::string key = std::to_string(outW) + "x" + std::to_string(outH) + ":";
        for (int y = 0; y < outH; ++y) {
            for (int x = 0; x < outW; ++x) {
                int sx = transpose ? y : x;
                int sy = transpose ? x : y;
                if (t & 1) sx = w - 1 - sx;
                if (t & 2) sy = h - 1 - sy;
                key += code[static_cast<size_t>(sy * w + sx)];
            }
            key += '/';
        }
        if (best.empty() || key < best) best = std::move(key);
    }
    return best;
}

}  // namespace Vantrel::Levels
