#include "platform/locale/NumberFormat.h"

#include <algorithm>

namespace Platform {
namespace {

struct Style {
    std::string_view Group;     // between groups of three digits
    std::size_t MinimumDigits;  // no grouping below this many digits
    bool ArabicIndicDigits;
};

Style StyleOf(std::string_view language) {
    if (language == "ar") return {"\xd9\xac", 4, true};       // U+066C Arabic thousands separator
    if (language == "fr") return {"\xe2\x80\xaf", 4, false};  // U+202F narrow no-break space
    if (language == "ru") return {"\xc2\xa0", 5, false};      // U+00A0, and 1000 stays whole
    if (language == "es") return {".", 5, false};
    if (language == "de" || language == "it" || language == "pt-BR" || language == "tr")
        return {".", 4, false};
    return {",", 4, false};
}

}  // namespace

std::string FormatInteger(std::string_view language, std::int64_t n) {
    const Style style = StyleOf(language);
    // Built from the low digit up; unsigned so the most negative number has a magnitude too.
    std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    const bool grouped = digits.size() >= style.MinimumDigits;
    std::string out;
    for (std::size_t i = digits.size(); i-- > 0;) {
        const char d = digits[i];
        if (style.ArabicIndicDigits) {
            // U+0660..U+0669 are D9 A0..D9 A9 in UTF-8.
            out += '\xd9';
            out += static_cast<char>(0xa0 + (d - '0'));
        } else {
            out += d;
        }
        if (grouped && i != 0 && i % 3 == 0) out += style.Group;
    }
    if (n < 0) out.insert(0, style.ArabicIndicDigits ? "\xd8\x9c-" : "-");  // ALM keeps the sign in place
    return out;
}

}  // namespace Platform
