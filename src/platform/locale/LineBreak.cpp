/*
 * Wraps UTF-8 text greedily, using a width function from the caller. WrapText takes the text line
 * by line and passes only the too wide ones to WrapLine, which cuts them into pieces at the
 * allowed breaks and joins pieces for as long as they fit. Breaks are decided on code points,
 * while measuring and output use UTF-8.
 */
#include "platform/locale/LineBreak.h"

#include <vector>

#include "platform/locale/VisualText.h"

namespace Platform {
namespace {

bool IsIdeographic(char32_t c) {
    // Hangul syllables lie outside these ranges, which is why Korean breaks only at spaces. CJK
    // punctuation and full-width forms lie inside.
    return (c >= 0x3040 && c <= 0x30FF) ||  // kana
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Marks a line may not start with.
bool NoBreakBefore(char32_t c) {
    constexpr std::u32string_view CLOSING =
        U"、。，．・：；？！）」』】〉》〕ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!?)]}.,:;%";
    return CLOSING.find(c) != std::u32string_view::npos;
}
// A number and the counter or unit written after it ("1個", "3つ", "2手") are read as one word.
bool IsDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= 0xFF10 && c <= 0xFF19); }
// Marks a line may not end with.
bool NoBreakAfter(char32_t c) {
    constexpr std::u32string_view OPENING = U"（「『【〈《〔([{";
    return OPENING.find(c) != std::u32string_view::npos;
}

std::string Utf8(std::u32string_view text) {
    std::string out;
    AppendUtf8(text, out);
    return out;
}

void WrapLine(const std::u32string& line, float maxWidth,
              const std::function<float(std::string_view)>& widthOf, std::string& out) {
    // Pieces end where a line may break: after a space (which the break drops) or between two
    // ideographic characters.
    std::vector<std::u32string> pieces(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        pieces.back() += line[i];
        const bool last = i + 1 == line.size();
        if (last) break;
        const char32_t c = line[i], next = line[i + 1];
        // In a run of spaces only the last one ends the piece, so the next piece starts with a
        // visible character.
        const bool afterSpace = c == U' ' && next != U' ';
        // One ideographic neighbour is enough, so a break may also fall beside a Latin letter.
        // "第1手。" gives the pieces "第" and "1手。": the digit holds its counter and the full stop may
        // not start a line.
        const bool betweenIdeographs = (IsIdeographic(c) || IsIdeographic(next)) && !NoBreakBefore(next) &&
                                       !NoBreakAfter(c) && !IsDigit(c) && c != U' ' && next != U' ';
        if (afterSpace || betweenIdeographs) pieces.emplace_back();
    }
    std::u32string current;
    for (const std::u32string& piece : pieces) {
        std::u32string candidate = current + piece;
        std::u32string trimmed = candidate;
        while (!trimmed.empty() && trimmed.back() == U' ') trimmed.pop_back();
        // Spaces at the end do not count towards the width. The first piece of a line is taken
        // unmeasured, so an overlong one stays whole. At one unit per character and maxWidth 5,
        // "ab cd ef" fits as "ab cd", then "ef" starts a new line.
        if (!current.empty() && widthOf(Utf8(trimmed)) > maxWidth) {
            while (!current.empty() && current.back() == U' ') current.pop_back();
            AppendUtf8(current, out);
            out += '\n';
            current = piece;
        } else {
            current = std::move(candidate);
        }
    }
    while (!current.empty() && current.back() == U' ') current.pop_back();
    AppendUtf8(current, out);
}

}  // namespace

std::string WrapText(std::string_view utf8, float maxWidth,
                     const std::function<float(std::string_view)>& widthOf) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = utf8.find('\n', start);
        const std::string_view line =
            utf8.substr(start, end == std::string_view::npos ? utf8.npos : end - start);
        const std::vector<char32_t> points = CodePoints(line);
        // A line that fits is copied untouched, with its trailing spaces.
        if (widthOf(line) <= maxWidth)
            out += line;
        else
            WrapLine(std::u32string(points.begin(), points.end()), maxWidth, widthOf, out);
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace Platform
