/*
 * Turns stored text into drawing order in stages: a line is decoded to code points, Arabic letters
 * are swapped for their joined forms, runs are reversed by direction level, and the result is
 * encoded again. Joining has to come before reordering, because it looks at neighbours in reading
 * order. KindOf is the shared judge of direction, used both to lay out a line and to decide
 * whether a text needs any work. Nothing is kept between calls.
 */
#include "platform/locale/VisualText.h"

#include <algorithm>
#include <vector>

namespace Platform {
namespace {

std::vector<char32_t> Decode(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // A stray continuation byte, or a lead whose sequence runs past the end, yields U+FFFD and
        // moves on a single byte; E2 80 at the end of a text gives two of them.
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: for E2 80 AF it is 0x0F, leaving 2, and two
        // shifts by six bits make U+202F.
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// ---- Arabic joining -------------------------------------------------------------------------------

// First presentation form (isolated) of U+0621..U+064A, and whether the letter also joins to the
// letter after it (dual-joining: four forms) or only to the one before (two forms). 0: no forms.
struct Letter {
    char16_t Isolated;
    bool Dual;
};
// Indexed by code point minus 0x0621, so the zero rows must stay: they keep U+0641 at index 32.
constexpr Letter LETTERS[] = {
    {0xFE80, false}, {0xFE81, false}, {0xFE83, false}, {0xFE85, false}, {0xFE87, false},  // 0621-0625
    {0xFE89, true},  {0xFE8D, false}, {0xFE8F, true},  {0xFE93, false}, {0xFE95, true},   // 0626-062A
    {0xFE99, true},  {0xFE9D, true},  {0xFEA1, true},  {0xFEA5, true},  {0xFEA9, false},  // 062B-062F
    {0xFEAB, false}, {0xFEAD, false}, {0xFEAF, false}, {0xFEB1, true},  {0xFEB5, true},   // 0630-0634
    {0xFEB9, true},  {0xFEBD, true},  {0xFEC1, true},  {0xFEC5, true},  {0xFEC9, true},   // 0635-0639
    {0xFECD, true},  {0, false},      {0, false},      {0, false},      {0, false},       // 063A-063E
    {0, false},      {0, false},                                                          // 063F-0640
    {0xFED1, true},  {0xFED5, true},  {0xFED9, true},  {0xFEDD, true},  {0xFEE1, true},   // 0641-0645
    {0xFEE5, true},  {0xFEE9, true},  {0xFEED, false}, {0xFEEF, false}, {0xFEF1, true},   // 0646-064A
};

const Letter* LetterOf(char32_t c) {
    if (c < 0x0621 || c > 0x064A) return nullptr;
    const Letter& l = LETTERS[c - 0x0621];
    return l.Isolated ? &l : nullptr;
}

// Marks written over or under a letter do not break its join, so the search for neighbours skips
// them.
bool IsTransparent(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }
bool IsTatweel(char32_t c) { return c == 0x0640; }
// Lam-alef ligature (isolated form) for the alef after a lam, or 0.
char32_t LamAlef(char32_t alef) {
    switch (alef) {
        case 0x0622:
            return 0xFEF5;
        case 0x0623:
            return 0xFEF7;
        case 0x0625:
            return 0xFEF9;
        case 0x0627:
            return 0xFEFB;
        default:
            return 0;
    }
}

bool JoinsForward(char32_t c) {  // toward the next letter in reading order
    const Letter* l = LetterOf(c);
    // Tatweel has no forms in the table yet joins onward. Alef (U+0627) is not dual, so the letter
    // after it starts afresh.
    return IsTatweel(c) || (l && l->Dual);
}
bool JoinsBackward(char32_t c) { return IsTatweel(c) || LetterOf(c) != nullptr; }

std::vector<char32_t> JoinArabic(const std::vector<char32_t>& in) {
    std::vector<char32_t> out;
    out.reserve(in.size());
    // The nearest character in the given direction that is not a mark, or 0 at the end of the
    // line, which joins to nothing.
    auto neighbour = [&](std::size_t i, int step) -> char32_t {
        for (std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i) + step;
             k >= 0 && k < static_cast<std::ptrdiff_t>(in.size()); k += step)
            if (!IsTransparent(in[static_cast<std::size_t>(k)])) return in[static_cast<std::size_t>(k)];
        return 0;
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char32_t c = in[i];
        const Letter* letter = LetterOf(c);
        if (!letter) {
            out.push_back(c);
            continue;
        }
        const bool fromBefore = JoinsForward(neighbour(i, -1));
        if (c == 0x0644) {
            // Lam with the alef right after it is one glyph, final when the lam joins what precedes.
            std::size_t j = i + 1;
            while (j < in.size() && IsTransparent(in[j])) ++j;
            if (j < in.size())
                if (const char32_t ligature = LamAlef(in[j])) {
                    // The final form follows the isolated one: lam and U+0627 give U+FEFB alone,
                    // U+FEFC after a joining letter.
                    out.push_back(ligature + (fromBefore ? 1 : 0));
                    // Marks between lam and alef are kept, after the ligature; the alef itself is
                    // swallowed, since i = j lets the loop step past it.
                    for (std::size_t k = i + 1; k < j; ++k) out.push_back(in[k]);
                    i = j;
                    continue;
                }
        }
        const bool toAfter = letter->Dual && JoinsBackward(neighbour(i, +1));
        // The forms sit side by side in Unicode in this order, so the number is an offset: beh
        // (U+0628) starts at U+FE8F and becomes U+FE92 when joined on both sides.
        int form = 0;  // isolated, final, initial, medial
        if (fromBefore && toAfter)
            form = 3;
        else if (fromBefore)
            form = 1;
        else if (toAfter)
            form = 2;
        out.push_back(static_cast<char32_t>(letter->Isolated + form));
    }
    return out;
}

// ---- Direction ------------------------------------------------------------------------------------

enum class Kind { Left, Right, Number, Neutral };

Kind KindOf(char32_t c) {
    // The presentation forms are included because VisualLine gets its text already joined; without
    // those ranges shaped Arabic would count as neutral. Digits are left out, since they read left
    // to right.
    if ((c >= 0x0590 && c <= 0x08FF && !(c >= 0x0660 && c <= 0x066C) && !(c >= 0x06F0 && c <= 0x06F9)) ||
        (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return Kind::Right;
    if ((c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x066C) || (c >= 0x06F0 && c <= 0x06F9))
        return Kind::Number;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= 0x00C0 && c < 0x0590 && c != 0x00D7 && c != 0x00F7) || (c >= 0x0900 && c < 0x2000) ||
        (c >= 0x2E80 && c < 0xFB00))
        return Kind::Left;
    return Kind::Neutral;
}

// Reversing a run leaves its brackets facing the wrong way, so characters at an odd level are
// swapped for their partners.
char32_t Mirrored(char32_t c) {
    switch (c) {
        case '(':
            return ')';
        case ')':
            return '(';
        case '[':
            return ']';
        case ']':
            return '[';
        case '{':
            return '}';
        case '}':
            return '{';
        case '<':
            return '>';
        case '>':
            return '<';
        case 0x00AB:
            return 0x00BB;
        case 0x00BB:
            return 0x00AB;
        default:
            return c;
    }
}

std::vector<char32_t> VisualLine(std::vector<char32_t> line, bool rightToLeft) {
    const std::size_t n = line.size();
    // Levels: 0 left to right, 1 right to left, 2 left to right inside a right-to-left paragraph.
    const int base = rightToLeft ? 1 : 0;
    std::vector<int> level(n, base);
    std::vector<Kind> kind(n);
    for (std::size_t i = 0; i < n; ++i) kind[i] = KindOf(line[i]);
    // Separators between digits belong to the number ("1,234", "12:30").
    for (std::size_t i = 1; i + 1 < n; ++i)
        if (kind[i] == Kind::Neutral && kind[i - 1] == Kind::Number && kind[i + 1] == Kind::Number &&
            (line[i] == ',' || line[i] == '.' || line[i] == ':' || line[i] == 0x066B || line[i] == 0x066C))
            kind[i] = Kind::Number;
    // A number after Latin text belongs to it ("LEVEL 1" stays whole in a right-to-left line).
    Kind lastStrong = rightToLeft ? Kind::Right : Kind::Left;
    // Neutrals leave lastStrong alone, so the space in "LEVEL 1" does not cut the digit off. In a
    // left-to-right paragraph a number at the start counts as Left too.
    for (std::size_t i = 0; i < n; ++i) {
        if (kind[i] == Kind::Left || kind[i] == Kind::Right)
            lastStrong = kind[i];
        else if (kind[i] == Kind::Number && lastStrong == Kind::Left)
            kind[i] = Kind::Left;
    }
    // Strong direction of each character; other numbers read as right-to-left for the neutrals around
    // them in a right-to-left paragraph, as the standard algorithm has it.
    auto strongRight = [&](Kind k) { return k == Kind::Right || (rightToLeft && k == Kind::Number); };
    // In a right-to-left paragraph Latin text and numbers get level 2: they are reversed twice,
    // once alone and once with the line around them, and so read forwards again.
    for (std::size_t i = 0; i < n; ++i) {
        if (kind[i] == Kind::Right)
            level[i] = 1;
        else if (kind[i] == Kind::Left || kind[i] == Kind::Number)
            level[i] = rightToLeft ? 2 : 0;
    }
    for (std::size_t i = 0; i < n;) {
        if (kind[i] != Kind::Neutral) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && kind[j] == Kind::Neutral) ++j;
        // Neutrals take the direction of the text on both sides when it is the same, else the paragraph's.
        const int before = i == 0 ? -1 : (strongRight(kind[i - 1]) ? 1 : 0);
        const int after = j == n ? -1 : (strongRight(kind[j]) ? 1 : 0);
        int resolved = base;
        // An edge of the line (-1) takes the paragraph's level. Between two Latin words in a
        // right-to-left line neutrals get level 2, which keeps the phrase in order; level 1 would
        // swap the words.
        if (before >= 0 && before == after) resolved = before == 1 ? 1 : (rightToLeft ? 2 : 0);
        for (std::size_t k = i; k < j; ++k) level[k] = resolved;
        i = j;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (level[i] % 2 == 1) line[i] = Mirrored(line[i]);
    // Reverse every run at or above each odd level, from the highest down.
    const int highest = n ? *std::max_element(level.begin(), level.end()) : 0;
    // Take levels 1 1 1 2 2 for two Arabic letters, a space and "12": the pass at 2 makes it "21",
    // the pass at 1 reverses the whole line, and "12" comes out readable at the left.
    for (int at = highest; at >= 1; --at) {
        for (std::size_t i = 0; i < n;) {
            if (level[i] < at) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < n && level[j] >= at) ++j;
            std::reverse(line.begin() + static_cast<std::ptrdiff_t>(i),
                         line.begin() + static_cast<std::ptrdiff_t>(j));
            std::reverse(level.begin() + static_cast<std::ptrdiff_t>(i),
                         level.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return line;
}

}  // namespace

std::vector<char32_t> CodePoints(std::string_view utf8) { return Decode(utf8); }

void AppendUtf8(std::u32string_view text, std::string& out) {
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

bool HasRightToLeft(std::string_view utf8) {
    for (char32_t c : Decode(utf8))
        if (KindOf(c) == Kind::Right) return true;
    return false;
}

std::string VisualText(std::string_view utf8, bool rightToLeft) {
    // With no right-to-left letter in a left-to-right paragraph every level would be 0, so the
    // text is returned byte for byte.
    if (!rightToLeft && !HasRightToLeft(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size() + 8);
    std::size_t start = 0;
    // Lines are reordered one at a time, since a reversal across a break would swap the lines. The
    // newline is written only after a line that had one, so a trailing break survives and none is
    // added.
    while (true) {
        const std::size_t end = utf8.find('\n', start);
        const std::string_view line =
            utf8.substr(start, end == std::string_view::npos ? utf8.npos : end - start);
        const std::vector<char32_t> visual = VisualLine(JoinArabic(Decode(line)), rightToLeft);
        AppendUtf8(std::u32string_view(visual.data(), visual.size()), out);
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace Platform
