/*
 * Turns level text into an editable document and back while keeping the lines that are not grid.
 * Reading goes through ParseLevelText first, which decides whether the text is a level and
 * supplies the squares; a second pass over the same text only sorts lines into preamble, notes and
 * rows. Writing cleans whatever a caller may have changed, so that an edited name, note or square
 * cannot break the line structure. Notes are tied to rows by index, which is why both directions
 * must count rows alike.
 */
#include "levels/LevelDocument.h"

#include <algorithm>

namespace Vantrel::Levels {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsNoteLine(std::string_view line) {
    const std::string_view t = Trimmed(line);
    return t.empty() || t.front() == '#';
}

// The key of a `key: value` line; empty for any other line (grid cells never hold ':').
std::string_view HeaderKey(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && IsKeyChar(line[i])) ++i;
    const size_t end = i;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // `name : First` gives "name", as blanks may stand on either side of the key. A colon with no
    // key before it gives nothing. The result points into `line` and lives no longer than its
    // text.
    if (end == start || i >= line.size() || line[i] != ':') return {};
    return line.substr(start, end - start);
}

// One line of text stays one line, whatever a caller put in it.
std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string CleanName(std::string_view name) {
    std::string out;
    // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 letters, would
    // compare as negative and turn into spaces.
    for (char c : name) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
    return std::string(Trimmed(out));
}

std::string Token(const LevelSquare& square) {
    // Hit points of 0 are written as 1 and 12 as 9. A start square with 1 is plain "S", with 3 it
    // is "S3"; a start mark on an Empty or Hard square is not written.
    const int hp = std::clamp(square.hp, 1, 9);
    switch (square.kind) {
        case LevelSquareKind::Empty:
            return ".";
        case LevelSquareKind::Hard:
            return "X";
        case LevelSquareKind::Base:
            if (square.isStart) return hp == 1 ? "S" : "S" + std::to_string(hp);
            return std::to_string(hp);
    }
    return ".";
}

void FillSquares(const LevelGrid& grid, LevelDocument& document) {
    document.width = grid.width;
    document.height = grid.height;
    // All squares begin as Empty, so positions that no cell of the grid covers stay holes.
    document.squares.assign(static_cast<size_t>(grid.width * grid.height), LevelSquare{});
    for (const auto& cell : grid.cells) {
        LevelSquare& square = document.At(cell.col, cell.row);
        square.kind = cell.type == LevelCellType::Hard ? LevelSquareKind::Hard : LevelSquareKind::Base;
        square.hp = cell.hp;
        square.isStart = cell.isStart;
    }
}

}  // namespace

std::optional<LevelDocument> ReadLevelDocument(std::string_view text, std::string_view nameForErrors) {
    const auto grid = ParseLevelText(text, nameForErrors);
    if (!grid) return std::nullopt;
    LevelDocument document;
    document.name = grid->name;
    FillSquares(*grid, document);

    // The reader has accepted the text, so every line is a note, a header line before the grid, or a row.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    // Rows seen so far double as the index of the next row: a comment after two rows gets
    // beforeRow 2 and stands in front of the third. The final newline was cut off above, or it
    // would add a blank note on each read and write.
    int rows = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        // Line ends of the "\r\n" kind are reduced to "\n", and the writer puts out only "\n".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (IsNoteLine(line)) {
            if (rows == 0)
                document.preamble.emplace_back(line);
            else
                document.notes.push_back({rows, std::string(line)});
        } else if (rows == 0 && !HeaderKey(line).empty()) {
            document.preamble.emplace_back(line);
        } else {
            ++rows;
        }
        if (end == text.size()) break;
        pos = end + 1;
    }
    return document;
}

std::string WriteLevelDocument(const LevelDocument& document) {
    const std::string name = CleanName(document.name);
    std::vector<std::string> preamble;
    bool named = false;
    for (const auto& line : document.preamble) {
        // The first name line is replaced where it stands and later ones are dropped. With an
        // empty name, all of them go.
        if (HeaderKey(line) == "name") {
            if (!named && !name.empty()) preamble.push_back("name: " + name);
            named = true;
            continue;
        }
        preamble.push_back(OneLine(line));
    }
    if (!named && !name.empty()) {
        // A new name line goes first among the header lines, or closes the preamble.
        auto header = std::find_if(preamble.begin(), preamble.end(),
                                   [](const std::string& line) { return !HeaderKey(line).empty(); });
        if (header != preamble.end()) {
            preamble.insert(header, "name: " + name);
        } else {
            // With no header line to join, the name ends the preamble, and the empty string after
            // it becomes a blank line before the grid.
            preamble.push_back("name: " + name);
            preamble.emplace_back();
        }
    }

    std::string out;
    for (const auto& line : preamble) out += line + '\n';
    auto writeNotes = [&](int row) {
        for (const auto& note : document.notes) {
            // The clamp gives every note exactly one place, so none is lost when rows are removed:
            // with height 4, a beforeRow of 7 is written after the last row and -1 before the
            // first.
            if (std::clamp(note.beforeRow, 0, std::max(document.height, 0)) != row) continue;
            const std::string line = OneLine(note.text);
            // Text that is neither blank nor a comment gets a "# ", or it would be read back as a
            // grid row.
            out += IsNoteLine(line) ? line : "# " + line;
            out += '\n';
        }
    };
    for (int row = 0; row < document.height; ++row) {
        writeNotes(row);
        for (int col = 0; col < document.width; ++col) {
            if (col > 0) out += ' ';
            const size_t i =
                static_cast<size_t>(row) * static_cast<size_t>(document.width) + static_cast<size_t>(col);
            // A list of squares shorter than width times height is filled up with holes.
            out += i < document.squares.size() ? Token(document.squares[i]) : ".";
        }
        // A row of zero width still gets one hole, because an empty line would be read back as a
        // note.
        out += document.width > 0 ? "\n" : ".\n";
    }
    writeNotes(std::max(document.height, 0));
    return out;
}

}  // namespace Vantrel::Levels
