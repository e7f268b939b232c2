// Turns a line of text as stored (logical order) into what is drawn left to right: Arabic letters in
// the joined forms their neighbours call for (Unicode's presentation forms, lam-alef as one ligature)
// and right-to-left runs reversed, with numbers and Latin words kept left to right inside them.
// It covers what short interface texts need, not the whole bidirectional algorithm (no embeddings).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The text's code points; malformed bytes read as U+FFFD.
std::vector<char32_t> CodePoints(std::string_view utf8);
// Appends the code points as UTF-8.
void AppendUtf8(std::u32string_view text, std::string& out);

// True when the text holds a right-to-left letter, i.e. when VisualText can change it.
bool HasRightToLeft(std::string_view utf8);

// Every line ('\n' kept) shaped and put in visual order; `rightToLeft` is the paragraph's direction
// (the language's), which decides where neutral signs between runs go and which run comes first.
std::string VisualText(std::string_view utf8, bool rightToLeft);

}  // namespace Platform
