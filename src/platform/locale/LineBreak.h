// Where a line of text may break, and greedy wrapping to a width: at spaces, and between the
// characters of Chinese and Japanese (not before closing marks or small kana, not after opening
// marks). Korean breaks at its spaces, as its readers expect. Measuring belongs to the caller.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// Breaks every line of `utf8` that is wider than `maxWidth` ('\n' starts a line; the spaces a break
// falls on are dropped). A piece with no break inside that is still too wide stays whole.
std::string WrapText(std::string_view utf8, float maxWidth,
                     const std::function<float(std::string_view)>& widthOf);

}  // namespace Platform
