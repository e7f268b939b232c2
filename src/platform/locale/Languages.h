// The languages the game is translated into, and how a device's or a page's locale picks one of them.
// It owns the list and the matching rule; the texts themselves live in the catalogues (Catalogue.h).
#pragma once
#include <span>
#include <string_view>

namespace Platform {

struct LanguageInfo {
    std::string_view Code;        // as listed to players and tools: "en", "pt-BR", "zh", ...
    std::string_view NativeName;  // the language's name in itself, for the settings row
    std::string_view Script;      // ISO 15924: Latn, Cyrl, Arab, Jpan, Kore, Hans
    bool RightToLeft = false;
};

inline constexpr std::string_view DEFAULT_LANGUAGE = "en";

// Every language in the order the settings row cycles through them.
std::span<const LanguageInfo> Languages();

// Only an exact listed code (letter case ignored) is found; anything else is not a language.
const LanguageInfo* FindLanguage(std::string_view code);

// The listed language a BCP 47 or POSIX locale ("pt_BR.UTF-8", "zh-Hans-CN", "de-AT") asks for, or
// nullptr when none fits. Any Portuguese reads Brazilian Portuguese and any Chinese Simplified Chinese,
// since those are the only ones offered.
const LanguageInfo* MatchLocale(std::string_view locale);

// The codes separated by spaces, for --help and error lines.
std::string_view LanguageCodes();

}  // namespace Platform
