/*
 * Decodes a sequence far enough to judge it (lead byte, continuation bytes, then value) and
 * validates a whole text by stepping from one sequence to the next. A length of 0 means malformed
 * or past the end, so IsValidUtf8 has to stop there or it would never advance.
 */
#include "platform/locale/Utf8.h"

#include <cstdint>

namespace Platform {

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) return 1;
    // The lead byte says how many continuation bytes follow.
    std::size_t extra;
    std::uint32_t code;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (text.size() - at <= extra) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto cc = static_cast<unsigned char>(text[at + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        code = (code << 6) | (cc & 0x3F);
    }
    // The smallest value that needs each count of continuation bytes: C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    static constexpr std::uint32_t MIN_CODE[] = {0, 0x80, 0x800, 0x10000};
    if (code < MIN_CODE[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return extra + 1;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace Platform
