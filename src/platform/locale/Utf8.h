// Well-formed UTF-8: the one check of text that comes from outside (a stored file, a queued event)
// before it is kept or sent on.
#pragma once
#include <cstddef>
#include <string_view>

namespace Platform {

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at text[at], or 0 when the bytes
// there are not one: a stray continuation byte, a cut sequence, an overlong form, a surrogate, or a
// value past U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

bool IsValidUtf8(std::string_view text);

}  // namespace Platform
