/*
 * Holds the fixed table of languages and matches codes and locales against it. MatchLocale cuts a
 * locale down to a tag, tries the whole tag through FindLanguage and then its first part alone.
 * The pointers and the span given out refer to the constant table, so they stay valid for the
 * whole run.
 */
#include "platform/locale/Languages.h"

#include <array>
#include <cctype>
#include <string>

namespace Platform {
namespace {

// A new language needs a larger array size here and its code in LanguageCodes, which is a separate
// string.
constexpr std::array<LanguageInfo, 12> LANGUAGES{{
    {"en", "English", "Latn", false},
    {"es", "Español", "Latn", false},
    {"pt-BR", "Português (Brasil)", "Latn", false},
    {"fr", "Français", "Latn", false},
    {"de", "Deutsch", "Latn", false},
    {"it", "Italiano", "Latn", false},
    {"ru", "Русский", "Cyrl", false},
    {"tr", "Türkçe", "Latn", false},
    {"ja", "日本語", "Jpan", false},
    {"ko", "한국어", "Kore", false},
    {"zh", "简体中文", "Hans", false},
    {"ar", "العربية", "Arab", true},
}};

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::span<const LanguageInfo> Languages() { return LANGUAGES; }

const LanguageInfo* FindLanguage(std::string_view code) {
    for (const LanguageInfo& language : LANGUAGES)
        if (SameLetters(language.Code, code)) return &language;
    return nullptr;
}

const LanguageInfo* MatchLocale(std::string_view locale) {
    // "pt_BR.UTF-8@euro" -> "pt-BR"
    const std::size_t end = locale.find_first_of(".@");
    std::string tag(locale.substr(0, end));
    for (char& c : tag)
        if (c == '_') c = '-';
    // Tested after the suffix is cut, so "C.UTF-8" is caught as well.
    if (tag.empty() || tag == "C" || tag == "POSIX") return nullptr;
    if (const LanguageInfo* exact = FindLanguage(tag)) return exact;
    const std::string primary = tag.substr(0, tag.find('-'));
    // The table has no plain "pt", so "pt-PT" would find nothing by its first part.
    if (SameLetters(primary, "pt")) return FindLanguage("pt-BR");
    // "zh-Hans-CN" is not listed as a whole, but its first part "zh" is.
    const LanguageInfo* found = FindLanguage(primary);
    return found;
}

std::string_view LanguageCodes() { return "en es pt-BR fr de it ru tr ja ko zh ar"; }

}  // namespace Platform
