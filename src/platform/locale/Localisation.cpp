#include "platform/locale/Localisation.h"

#include "platform/assets/AssetDatabase.h"
#include "platform/locale/VisualText.h"
#include "platform/log/Log.h"

namespace Platform {

Localisation& Localisation::Current() {
    static Localisation localisation;
    return localisation;
}

Localisation::Localisation() : _language(FindLanguage(DEFAULT_LANGUAGE)) {}

std::optional<Catalogue> Localisation::LoadCatalogue(const LanguageInfo& language) const {
    // The path is built from the listed code, never from what a page or a flag passed in.
    const std::string path = "locale/" + std::string(language.Code) + ".json";
    const std::optional<std::string> text = AssetDatabase::ReadText(path);
    if (!text) return std::nullopt;  // ReadText said why
    std::vector<std::string> problems;
    std::optional<Catalogue> catalogue = Catalogue::Parse(language.Code, *text, problems);
    if (!problems.empty()) {
        std::string line = path + ": " + problems.front();
        if (problems.size() > 1) line += " (and " + std::to_string(problems.size() - 1) + " more)";
        Log::Error(line + "; English is shown for what is missing");
    }
    return catalogue;
}

bool Localisation::SetLanguage(std::string_view code) {
    const LanguageInfo* language = FindLanguage(code);
    if (!language) {
        Log::Error("unknown language '" + std::string(code) + "' (one of: " + std::string(LanguageCodes()) +
                   ")");
        return false;
    }
    if (!_englishLoaded) {
        _english = LoadCatalogue(*FindLanguage(DEFAULT_LANGUAGE));
        _englishLoaded = true;
    }
    _language = language;
    _shown = language->Code == DEFAULT_LANGUAGE ? std::nullopt : LoadCatalogue(*language);
    _reported.clear();
    ++_generation;
    return true;
}

void Localisation::UseCatalogues(Catalogue english, std::optional<Catalogue> shown) {
    if (!english.Entries().empty() || !_englishLoaded) _english = std::move(english);
    _englishLoaded = true;
    _shown = std::move(shown);
    if (_shown && FindLanguage(_shown->Language())) _language = FindLanguage(_shown->Language());
    if (!_shown) _language = FindLanguage(DEFAULT_LANGUAGE);
    _reported.clear();
    ++_generation;
}

std::string Localisation::Text(std::string_view key, std::span<const TextArg> args) {
    if (!_englishLoaded) SetLanguage(_language->Code);
    if (_shown)
        if (auto text = _shown->Format(key, args)) return *std::move(text);
    const bool missingHere = _language->Code != DEFAULT_LANGUAGE;
    if (_english)
        if (auto text = _english->Format(key, args, _language->Code)) {
            if (missingHere && _reported.insert(std::string(key)).second)
                Log::Warning("locale/" + std::string(_language->Code) + ".json has no text '" +
                             std::string(key) + "'; English is shown");
            return *std::move(text);
        }
    if (_reported.insert(std::string(key)).second)
        Log::Error("no text '" + std::string(key) + "' in any catalogue");
    return std::string(key);
}

}  // namespace Platform

namespace Platform {

std::vector<char32_t> Localisation::Characters() const {
    std::set<char32_t> all;
    if (_shown)
        for (const auto& [key, forms] : _shown->Entries())
            for (const auto& [form, text] : forms) {
                for (char32_t c : CodePoints(text)) all.insert(c);
                if (_language->RightToLeft)
                    for (char32_t c : CodePoints(VisualText(text, true))) all.insert(c);
            }
    return {all.begin(), all.end()};
}

}  // namespace Platform
