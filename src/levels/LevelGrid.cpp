/*
 * Turns level text into a LevelGrid and back, and reports the first problem with its line and
 * column. Parser reads line by line: header lines fill the named fields and the header map, then
 * grid rows append cells, and whole-grid checks follow once the text ends. The first error stops
 * the reading, and no partial grid is returned. ParseLevelText applies the rules for playable
 * levels, ParseFieldText relaxes pitch and block count, and LoadLevelFile reads a size-limited
 * file into the former. WriteLevelText produces text in the same format, with empty squares
 * implied by the gaps between stored cells.
 */
#include "levels/LevelGrid.h"

#include "levels/LevelErrors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace Vantrel::Levels {
namespace {

// 1 MiB, checked while the file is being read, so an oversized file is not first held in full.
constexpr size_t MAX_FILE_BYTES = 1 << 20;
constexpr size_t MAX_QUOTED = 24;  // keeps an error line readable when a file holds garbage

// Line and column count from 1, as text editors show them.
struct ParseError {
    int line = 0;
    int column = 0;
    std::string message;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Spelled-out ranges keep the answer independent of the locale and well defined for negative char
// values.
bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Control characters become '?' so that a stray byte cannot break up the error line. The cut is at
// 24 bytes, followed by dots.
std::string Quoted(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, MAX_QUOTED))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (text.size() > MAX_QUOTED) out += "...";
    return "'" + out + "'";
}

// "levels/a.b.txt" gives "a.b". A dot in first place is kept, so ".txt" stays whole instead of
// becoming an empty name. Both slash styles are accepted on every platform.
std::string StemOf(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return std::string(path);
}

// A header line is `key: value` with a key made of key characters; grid cells never hold ':'.
struct HeaderLine {
    // Both views point into the line being read and are valid only as long as its text.
    std::string_view key;
    std::string_view value;
    int keyColumn = 0;
    int valueColumn = 0;
};

// For "  pitch : 2 " the key is "pitch" at column 3 and the value "2" at column 11. The value may
// be empty; whether that is allowed is for ReadHeader to decide.
std::optional<HeaderLine> SplitHeader(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    const size_t keyStart = i;
    while (i < line.size() && IsKeyChar(line[i])) ++i;
    const size_t keyEnd = i;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // This is what tells rows from headers: in "S 1 1" the key would be "S", but a '1' follows
    // instead of ':', so the line is left to ReadRow.
    if (keyEnd == keyStart || i >= line.size() || line[i] != ':') return std::nullopt;
    ++i;
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t end = line.size();
    while (end > i && IsBlank(line[end - 1])) --end;
    HeaderLine h;
    h.key = line.substr(keyStart, keyEnd - keyStart);
    h.value = line.substr(i, end - i);
    h.keyColumn = static_cast<int>(keyStart) + 1;
    h.valueColumn = static_cast<int>(i) + 1;
    return h;
}

// A plain decimal: digits with an optional fraction and exponent ("1", "0.75", "2.5e-1"). Checked by
// hand, then read by strtod in the C locale the game never changes; every standard library has that,
// unlike floating-point from_chars.
std::optional<float> ParsePitch(std::string_view text, float least) {
    size_t i = 0;
    // Steps over a run of digits and returns its length, so callers can tell a missing number from
    // a present one.
    auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    // Digits on either side of the dot are enough: "5." and ".5" pass, a lone "." does not. A sign
    // in front fails too, as no digit is found.
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    // Trailing text such as the x in "1.5x" is refused here; strtof would silently stop before it.
    if (i != text.size()) return std::nullopt;
    // The copy supplies the terminating zero a view lacks. A value too large for a float, such as
    // 1e99, comes back infinite and is refused below.
    const float value = std::strtof(std::string(text).c_str(), nullptr);
    // Below one unit the character's contact box spans more than one block and the field cannot be
    // played as the solver plays it, so such a pitch is refused rather than half supported.
    if (!std::isfinite(value) || value <= 0.0f || value < least) return std::nullopt;
    return value;
}

// Reads one cell token; false when the token is not a cell.
bool ParseCell(std::string_view token, LevelCell& cell, bool& isEmpty) {
    // Tokens for breakable blocks leave the type at the cell's default, so the caller must pass a
    // fresh cell.
    isEmpty = false;
    // Zero is no valid count, and one digit limits a block to 9 hit points.
    auto isHpDigit = [](char c) { return c >= '1' && c <= '9'; };
    if (token == ".") {
        isEmpty = true;
        return true;
    }
    if (token == "X") {
        cell.type = LevelCellType::Hard;
        cell.hp = 1;
        return true;
    }
    if (token.size() == 1 && isHpDigit(token[0])) {
        cell.hp = token[0] - '0';
        return true;
    }
    if (token == "S") {
        cell.isStart = true;
        cell.hp = 1;
        return true;
    }
    // "S3" is a start with 3 hit points; "S1" means the same as "S".
    if (token.size() == 2 && token[0] == 'S' && isHpDigit(token[1])) {
        cell.isStart = true;
        cell.hp = token[1] - '0';
        return true;
    }
    return false;
}

// Serves one text: Run moves the grid out at the end, so a second text needs a new Parser. The
// playable flag turns on the minimum pitch and the minimum number of breakable blocks.
class Parser {
public:
    Parser(std::string_view nameForErrors, bool playable)
        : _nameForErrors(nameForErrors), _playable(playable) {}

    std::optional<LevelGrid> Run(std::string_view text) {
        // The file's stem is the default name; a 'name' header replaces it.
        _grid.name = StemOf(_nameForErrors);
        int lineNumber = 0;
        size_t pos = 0;
        // The bound includes the end of the text, so an empty text still counts as one line. For
        // "S 1" plus a newline, a second, empty line is read and skipped.
        while (pos <= text.size()) {
            const size_t end = std::min(text.find('\n', pos), text.size());
            std::string_view line = text.substr(pos, end - pos);
            // Files with Windows line ends arrive with the carriage return still in place, and it
            // would otherwise become part of the last token.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNumber;
            if (!ReadLine(line, lineNumber)) return Fail();
            if (end == text.size()) break;
            pos = end + 1;
        }
        // This check comes first because the two after it point at the first grid row, which has
        // to exist.
        if (_grid.height == 0) {
            _error = {std::max(lineNumber, 1), 1, "empty grid: no grid rows after the header"};
            return Fail();
        }
        if (_grid.startIndex < 0) {
            _error = {_firstGridLine, 1, "no start block 'S' in the grid"};
            return Fail();
        }
        // With one breakable block the level would be won before the first swipe.
        if (_playable && _grid.BaseBlockCount() < LevelGrid::MIN_BREAKABLE_BLOCKS) {
            _error = {_firstGridLine, 1,
                      "only " + std::to_string(_grid.BaseBlockCount()) + " breakable block; a level needs " +
                          std::to_string(LevelGrid::MIN_BREAKABLE_BLOCKS)};
            return Fail();
        }
        return std::move(_grid);
    }

private:
    bool ReadLine(std::string_view line, int lineNumber) {
        size_t first = 0;
        while (first < line.size() && IsBlank(line[first])) ++first;
        // Blank and '#' lines are skipped even between rows and add no row, so an empty row must
        // be written as ".".
        if (first == line.size() || line[first] == '#') return true;
        if (const auto header = SplitHeader(line)) {
            // A height above zero means that a row has been read, which closes the header.
            if (_grid.height > 0) {
                _error = {lineNumber, header->keyColumn,
                          "header line " + Quoted(header->key) + " after the first grid row"};
                return false;
            }
            return ReadHeader(*header, lineNumber);
        }
        return ReadRow(line, lineNumber);
    }

    bool ReadHeader(const HeaderLine& h, int lineNumber) {
        const std::string key(h.key);
        // Keys are compared exactly, case included.
        if (_grid.header.count(key) != 0) {
            _error = {lineNumber, h.keyColumn, "duplicate header key " + Quoted(h.key)};
            return false;
        }
        if (key == "name") {
            if (h.value.empty()) {
                _error = {lineNumber, h.valueColumn, "bad header value: 'name' is empty"};
                return false;
            }
            _grid.name = std::string(h.value);
        } else if (key == "pitch") {
            const auto pitch = ParsePitch(h.value, _playable ? LevelGrid::MIN_PITCH : 0.0f);
            if (!pitch) {
                _error = {lineNumber, h.valueColumn,
                          "bad header value " + Quoted(h.value) + " for 'pitch' (" +
                              (_playable ? "a number of at least 1" : "a positive number") + ")"};
                return false;
            }
            _grid.pitch = *pitch;
        } else if (key == "palette" || key == "colors") {
            // "palette" and "colors" are different keys, so both may appear without counting as
            // duplicates; the first one with a value wins.
            if (_grid.palette.empty()) _grid.palette = std::string(h.value);
        } else if (key == "hint") {
            _grid.hint = std::string(h.value);
        }
        // Unknown keys are kept as well, which lets WriteLevelText give them back.
        _grid.header.emplace(key, std::string(h.value));
        return true;
    }

    bool ReadRow(std::string_view line, int lineNumber) {
        const int row = _grid.height;
        if (row >= LevelGrid::MAX_SIDE) {
            _error = {lineNumber, 1, "grid has more than " + std::to_string(LevelGrid::MAX_SIDE) + " rows"};
            return false;
        }
        if (row == 0) _firstGridLine = lineNumber;
        int col = 0;
        size_t i = 0;
        while (true) {
            while (i < line.size() && IsBlank(line[i])) ++i;
            if (i >= line.size()) break;
            const size_t start = i;
            while (i < line.size() && !IsBlank(line[i])) ++i;
            const std::string_view token = line.substr(start, i - start);
            const int column = static_cast<int>(start) + 1;
            // Tested before the cell is stored, so a stored column stays below MAX_SIDE.
            if (col >= LevelGrid::MAX_SIDE) {
                _error = {lineNumber, column,
                          "row has more than " + std::to_string(LevelGrid::MAX_SIDE) + " cells"};
                return false;
            }
            LevelCell cell;
            cell.col = col;
            cell.row = row;
            bool isEmpty = false;
            if (!ParseCell(token, cell, isEmpty)) {
                _error = {lineNumber, column, "unknown cell " + Quoted(token)};
                return false;
            }
            // An empty square uses up a column but gets no entry in cells.
            if (!isEmpty) {
                if (cell.isStart) {
                    if (_grid.startIndex >= 0) {
                        _error = {lineNumber, column,
                                  "second start block (the first is at line " + std::to_string(_startLine) +
                                      ", column " + std::to_string(_startColumn) + ")"};
                        return false;
                    }
                    // Taken before the push, when the size equals the index the start is about to
                    // get.
                    _grid.startIndex = static_cast<int>(_grid.cells.size());
                    _startLine = lineNumber;
                    _startColumn = column;
                }
                _grid.cells.push_back(cell);
            }
            ++col;
        }
        // Rows may differ in length; the widest sets the width. After a row of 3 cells, a row of 1
        // leaves two squares that read as empty.
        _grid.width = std::max(_grid.width, col);
        _grid.height = row + 1;
        return true;
    }

    // Every parse failure passes through here once, after _error has been set.
    std::optional<LevelGrid> Fail() {
        ReportLevelError("level file '" + std::string(_nameForErrors) + "' line " +
                         std::to_string(_error.line) + ", column " + std::to_string(_error.column) + ": " +
                         _error.message);
        return std::nullopt;
    }

    std::string _nameForErrors;
    bool _playable;
    LevelGrid _grid;
    ParseError _error;
    int _firstGridLine = 1;
    // Position of the first start block, kept so that a second one can be reported together with
    // it.
    int _startLine = 0;
    int _startColumn = 0;
};

}  // namespace

// Scans the whole list, so its cost grows with the number of blocks. Outside the grid and empty
// both give -1; callers that must tell them apart check the bounds themselves.
int LevelGrid::CellIndexAt(int col, int row) const {
    if (col < 0 || row < 0 || col >= width || row >= height) return -1;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].col == col && cells[i].row == row) return static_cast<int>(i);
    return -1;
}

// Includes the start, whose type is Base as well.
int LevelGrid::BaseBlockCount() const {
    int n = 0;
    for (const auto& c : cells) n += c.type == LevelCellType::Base ? 1 : 0;
    return n;
}

int LevelGrid::HardBlockCount() const { return static_cast<int>(cells.size()) - BaseBlockCount(); }

std::optional<LevelGrid> ParseLevelText(std::string_view text, std::string_view nameForErrors) {
    return Parser(nameForErrors, true).Run(text);
}

std::optional<LevelGrid> ParseFieldText(std::string_view text, std::string_view nameForErrors) {
    return Parser(nameForErrors, false).Run(text);
}

// Errors are reported before nullopt is returned. The path also serves as the name in parse errors
// and as the source of the default level name.
std::optional<LevelGrid> LoadLevelFile(const std::string& path) {
    // The C library's stream, not std::ifstream: the level rules go into the browser's pages, where the
    // C++ streams would bring the whole locale machinery along.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!in) {
        ReportLevelError("level file '" + path + "' cannot be opened");
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
        text.append(buffer, got);
        // Checked after each chunk, so the text exceeds the limit by at most one buffer before
        // reading stops.
        if (text.size() > MAX_FILE_BYTES) {
            ReportLevelError("level file '" + path + "' is larger than " + std::to_string(MAX_FILE_BYTES) +
                             " bytes");
            return std::nullopt;
        }
    }
    // fread returns 0 both at the end and on failure. Without this check a half-read file could be
    // parsed as a shorter level.
    if (std::ferror(in.get())) {
        ReportLevelError("level file '" + path + "' cannot be read");
        return std::nullopt;
    }
    return ParseLevelText(text, path);
}

std::string WriteLevelText(const LevelGrid& grid) {
    std::string out;
    auto line = [&](const std::string& key, const std::string& value) { out += key + ": " + value + "\n"; };
    // A name in the header map goes before grid.name, and it is written first, whatever its place
    // in the map.
    const auto name = grid.header.find("name");
    if (name != grid.header.end() || !grid.name.empty())
        line("name", name != grid.header.end() ? name->second : grid.name);
    for (const auto& [key, value] : grid.header)
        if (key != "name") line(key, value);
    // Pitch is added only when it differs from 1 and the header map has no entry that was already
    // written.
    if (grid.pitch != 1.0f && grid.header.count("pitch") == 0) {
        // As a stream writes a number by default: six significant digits, no trailing zeros.
        char pitch[32];
        std::snprintf(pitch, sizeof pitch, "%g", static_cast<double>(grid.pitch));
        line("pitch", pitch);
    }
    if (!out.empty()) out += "\n";
    std::vector<std::string> rows(static_cast<size_t>(grid.height));
    // The last occupied column of each row, or -1 for a row without blocks. Squares after it are
    // not written: blocks with one hit point in columns 1 and 3 give ". 1 . 1" at any grid width.
    std::vector<int> lastCol(static_cast<size_t>(grid.height), -1);
    for (const auto& c : grid.cells)
        lastCol[static_cast<size_t>(c.row)] = std::max(lastCol[static_cast<size_t>(c.row)], c.col);
    for (int row = 0; row < grid.height; ++row) {
        std::string text;
        for (int col = 0; col <= lastCol[static_cast<size_t>(row)]; ++col) {
            if (col > 0) text += ' ';
            const int index = grid.CellIndexAt(col, row);
            if (index < 0) {
                text += '.';
                continue;
            }
            const LevelCell& c = grid.cells[static_cast<size_t>(index)];
            if (c.type == LevelCellType::Hard) {
                text += 'X';
            } else if (c.isStart) {
                // The reader takes one digit from 1 to 9, so hit points must stay in that range
                // for the text to be read back.
                text += c.hp == 1 ? std::string("S") : "S" + std::to_string(c.hp);
            } else {
                text += std::to_string(c.hp);
            }
        }
        // A row with no block still needs a cell, or the reader would skip the line.
        out += (text.empty() ? std::string(".") : text) + "\n";
    }
    return out;
}

}  // namespace Vantrel::Levels
