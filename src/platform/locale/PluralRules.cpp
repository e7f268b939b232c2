/*
 * Chooses a plural form from a number's magnitude, its last digits and the language code, and
 * lists the forms each language's catalogue needs. PluralOf and PluralFormsOf branch on the same
 * codes and must stay in step: a form the first can return has to be in the second's list. A code
 * that neither names gets the English pair of forms.
 */
#include "platform/locale/PluralRules.h"

#include <array>

namespace Platform {
namespace {

using F = PluralForm;
// PluralFormsOf returns spans over these arrays, which live as long as the program, so a caller
// may keep the span.
constexpr std::array<F, 2> ONE_OTHER{F::One, F::Other};
constexpr std::array<F, 3> ONE_MANY_OTHER{F::One, F::Many, F::Other};
constexpr std::array<F, 4> SLAVIC{F::One, F::Few, F::Many, F::Other};
constexpr std::array<F, 1> OTHER_ONLY{F::Other};
constexpr std::array<F, 6> ARABIC{F::Zero, F::One, F::Two, F::Few, F::Many, F::Other};

bool Is(std::string_view language, std::string_view code) { return language == code; }

// Spanish, French, Italian and Portuguese say "de" before a round million ("1 millón de ...").
bool IsRoundMillion(std::int64_t n) { return n != 0 && n % 1000000 == 0; }

}  // namespace

std::string_view PluralFormName(PluralForm form) {
    switch (form) {
        case F::Zero:
            return "zero";
        case F::One:
            return "one";
        case F::Two:
            return "two";
        case F::Few:
            return "few";
        case F::Many:
            return "many";
        case F::Other:
            return "other";
    }
    return "other";
}

PluralForm PluralOf(std::string_view language, std::int64_t n) {
    const std::int64_t i = n < 0 ? -n : n;
    if (Is(language, "ja") || Is(language, "ko") || Is(language, "zh")) return F::Other;
    if (Is(language, "ru")) {
        const std::int64_t last = i % 10, lastTwo = i % 100;
        if (last == 1 && lastTwo != 11) return F::One;
        // The last digit decides, but the teens are set apart: 22 is Few, while 12 falls through
        // to Many, as do 0 and 11.
        if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return F::Few;
        return F::Many;
    }
    if (Is(language, "ar")) {
        const std::int64_t lastTwo = i % 100;
        // Zero, One and Two test the whole number, the rest its last two digits: 103 is Few, 111
        // is Many, and 100 to 102 reach Other.
        if (i == 0) return F::Zero;
        if (i == 1) return F::One;
        if (i == 2) return F::Two;
        if (lastTwo >= 3 && lastTwo <= 10) return F::Few;
        if (lastTwo >= 11) return F::Many;
        return F::Other;
    }
    if (Is(language, "fr") || Is(language, "pt-BR")) {
        if (i == 0 || i == 1) return F::One;
        return IsRoundMillion(i) ? F::Many : F::Other;
    }
    if (Is(language, "es") || Is(language, "it")) {
        if (i == 1) return F::One;
        return IsRoundMillion(i) ? F::Many : F::Other;
    }
    // English, German, Turkish
    return i == 1 ? F::One : F::Other;
}

std::span<const PluralForm> PluralFormsOf(std::string_view language) {
    if (Is(language, "ja") || Is(language, "ko") || Is(language, "zh")) return OTHER_ONLY;
    if (Is(language, "ru")) return SLAVIC;
    if (Is(language, "ar")) return ARABIC;
    if (Is(language, "fr") || Is(language, "pt-BR") || Is(language, "es") || Is(language, "it"))
        return ONE_MANY_OTHER;
    return ONE_OTHER;
}

}  // namespace Platform
