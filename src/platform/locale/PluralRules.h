// Which plural form a language uses for a whole number, by the CLDR rules for cardinals. It owns the
// rules of the listed languages only; choosing the text for a form is the catalogue's.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace Platform {

enum class PluralForm { Zero, One, Two, Few, Many, Other };

std::string_view PluralFormName(PluralForm form);  // "zero", "one", ... as written in catalogues

PluralForm PluralOf(std::string_view language, std::int64_t n);

// The forms a language's catalogue must give for every counted text.
std::span<const PluralForm> PluralFormsOf(std::string_view language);

}  // namespace Platform
