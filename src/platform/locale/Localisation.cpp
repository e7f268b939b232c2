/*
 * Keeps the language in use and answers keys with texts: first from _shown, then from _english,
 * and at last with the key itself. _chosen is the language asked for and _language the one in
 * effect; they differ while a catalogue is still on its way. SetLanguage reads catalogues from
 * assets, UseCatalogues takes them ready made, and both clear the reported keys and raise
 * _generation.
 */
#include "platform/locale/Localisation.h"

#include "platform/assets/AssetDatabase.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/VisualText.h"
#include "platform/log/Log.h"

namespace Platform {

Localisation& Localisation::Current() {
    static Localisation localisation;
    return localisation;
}

// _chosen copies _language, so _language must be declared before it in the class. No catalogue is
// read yet.
Localisation::Localisation() : _language(FindLanguage(DEFAULT_LANGUAGE)), _chosen(_language) {}

std::optional<Catalogue> Localisation::LoadCatalogue(const LanguageInfo& language) const {
    // The path is built from the listed code, never from what a page or a flag passed in.
    const std::string path = "locale/" + std::string(language.Code) + ".json";
    const std::optional<std::string> text = AssetDatabase::ReadText(path);
    if (!text) return std::nullopt;  // ReadText said why
    std::vector<std::string> problems;
    std::optional<Catalogue> catalogue = Catalogue::Parse(language.Code, *text, problems);
    if (!problems.empty()) {
        std::string line = path + ": " + problems.front();
        // Three problems give one line: the first of them and "(and 2 more)".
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
    // The flag is set even when reading fails, so English is tried only once here.
    if (!_englishLoaded) {
        _english = LoadCatalogue(*FindLanguage(DEFAULT_LANGUAGE));
        _englishLoaded = true;
    }
    _chosen = language;
    // While the file is awaited, English takes its place without warnings. Calling again with the
    // same code once the file exists loads it.
    _onItsWay = _arriveLater && language->Code != DEFAULT_LANGUAGE &&
                !AssetDatabase::Exists("locale/" + std::string(language->Code) + ".json");
    _language = _onItsWay ? FindLanguage(DEFAULT_LANGUAGE) : language;
    // English needs no _shown, because _english answers for it.
    _shown = language->Code == DEFAULT_LANGUAGE || _onItsWay ? std::nullopt : LoadCatalogue(*language);
    _reported.clear();
    ++_generation;
    return true;
}

void Localisation::UseCatalogues(Catalogue english, std::optional<Catalogue> shown) {
    // An empty English catalogue does not replace one that is already loaded.
    if (!english.Entries().empty() || !_englishLoaded) _english = std::move(english);
    _englishLoaded = true;
    _onItsWay = false;
    _shown = std::move(shown);
    if (_shown && FindLanguage(_shown->Language())) _language = FindLanguage(_shown->Language());
    if (!_shown) _language = FindLanguage(DEFAULT_LANGUAGE);
    _chosen = _language;
    _reported.clear();
    ++_generation;
}

namespace {
// The characters of a text outside its placeholders: what a translation makes longer.
std::size_t LiteralLength(const std::string& text) {
    std::size_t n = 0;
    bool inside = false;
    // Counts code points, not bytes, so an accented letter is not counted double.
    for (char32_t c : CodePoints(text)) {
        if (c == U'{')
            inside = true;
        else if (c == U'}')
            inside = false;
        else if (!inside && c != U'\n')
            ++n;
    }
    return n;
}
}  // namespace

std::string Localisation::Text(std::string_view key, std::span<const TextArg> args) {
    if (_pseudo) {
        // 40 % more of the text's own words (values put into it have been lengthened already), and
        // its ends marked.
        _pseudo = false;
        // _pseudo is off during the inner calls, or they would recurse without end. "{count}
        // moves" has 6 characters of its own, and (6 * 2 + 4) / 5 = 3, so count 3 gives "[3
        // moves~~~]".
        const std::size_t own = LiteralLength(Text(key));
        std::string text = "[" + Text(key, args) + std::string((own * 2 + 4) / 5, '~') + "]";
        _pseudo = true;
        return text;
    }
    // The first text asked for loads the catalogues if nothing has done so before.
    if (!_englishLoaded) SetLanguage(_chosen->Code);
    if (_shown)
        if (auto text = _shown->Format(key, args)) return *std::move(text);
    const bool missingHere = _language->Code != DEFAULT_LANGUAGE && !_onItsWay;
    if (_english)
        if (auto text = _english->Format(key, args, _language->Code)) {
            // The English text keeps English plural rules but takes the digits of _language.
            // insert reports true only for a new key, so each gap is logged once until the
            // catalogues change.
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
    // Numbers are written at run time, in the language's own digits.
    for (char32_t c : CodePoints(FormatInteger(_language->Code, -1234567890))) all.insert(c);
    // Without _shown, the result holds only the characters of the number above.
    if (_shown)
        for (const auto& [key, forms] : _shown->Entries())
            for (const auto& [form, text] : forms) {
                for (char32_t c : CodePoints(text)) all.insert(c);
                // Reordered text may use other code points than the stored text, so both sets are
                // added.
                if (_language->RightToLeft)
                    for (char32_t c : CodePoints(VisualText(text, true))) all.insert(c);
            }
    // The set makes the list ascending and free of duplicates.
    return {all.begin(), all.end()};
}

}  // namespace Platform
