// A level file as its author wrote it: the grid as a full rectangle of squares, plus every other line
// (header, comments, blank lines) where it stood, so a tool can change the grid or the name and write
// the file back with the rest kept. What a valid level is stays the level reader's (LevelGrid.h): a
// document is only ever read through it, and what it writes reads back as the same level.
#pragma once
#include "levels/LevelGrid.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel::Levels {

enum class LevelSquareKind { Empty, Base, Hard };

struct LevelSquare {
    LevelSquareKind kind = LevelSquareKind::Empty;
    int hp = 1;            // 1-9 for Base squares
    bool isStart = false;  // a Base square only
    bool operator==(const LevelSquare&) const = default;
};

struct LevelDocument {
    // The level's name; written as the `name:` line (none when empty, and the reader then takes the
    // file's stem).
    std::string name;
    // Lines before the first grid row, as written: header lines, comments, blank lines. The `name:`
    // line among them stands for wherever `name` goes.
    std::vector<std::string> preamble;
    // Comments and blank lines among and after the grid rows, each kept in front of a row (`beforeRow`
    // == height: after the last row). Rows added or removed later move them along with the row index.
    struct Note {
        int beforeRow = 0;
        std::string text;
        bool operator==(const Note&) const = default;
    };
    std::vector<Note> notes;
    int width = 0;
    int height = 0;
    std::vector<LevelSquare> squares;  // row by row from the first grid line, left to right

    LevelSquare& At(int col, int row) { return squares[static_cast<size_t>(row * width + col)]; }
    const LevelSquare& At(int col, int row) const { return squares[static_cast<size_t>(row * width + col)]; }
};

// Reads through the level reader: no value (after its one error line) when the text is not a level.
std::optional<LevelDocument> ReadLevelDocument(std::string_view text, std::string_view nameForErrors);
// The file text: the preamble with the current name, then every row in full width with its notes.
// Squares with hit points outside 1-9 are written at the nearest bound, so the text is always a grid
// the reader takes.
std::string WriteLevelDocument(const LevelDocument& document);

}  // namespace Vantrel::Levels
