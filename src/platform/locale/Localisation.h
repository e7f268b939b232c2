// The language the game shows and the texts it shows in it: the chosen language's catalogue over the
// English one, read from `locale/<code>.json` below the assets folder. A text missing from a catalogue
// is taken from English and reported once; a code that is not listed is never turned into a path.
#pragma once
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "platform/locale/Catalogue.h"
#include "platform/locale/Languages.h"

namespace Platform {

class Localisation {
public:
    static Localisation& Current();

    // Loads a listed language (falls back to English for whatever it lacks); false, with one error
    // line, for a code that is not listed, and the language shown stays as it was.
    bool SetLanguage(std::string_view code);
    // The language shown: its texts, digits and direction. While the chosen language's catalogue is on
    // its way (see SetCataloguesArriveLater) that is English, whole, never English words laid out for
    // another script; the chosen one takes over when it arrives.
    const LanguageInfo& Language() const { return *_language; }
    // The language last asked for, shown or still waiting for its catalogue.
    const LanguageInfo& Chosen() const { return *_chosen; }
    // Changes whenever the texts shown may have changed, so a label knows to read its text again.
    int Generation() const { return _generation; }
    // Something the texts are drawn with changed (a language's font arrived): labels look again.
    void Refresh() { ++_generation; }

    // The text of `key` in the language shown, placeholders filled in.
    std::string Text(std::string_view key, std::span<const TextArg> args = {});
    std::string Text(std::string_view key, std::initializer_list<TextArg> args) {
        return Text(key, std::span<const TextArg>(args.begin(), args.size()));
    }

    // Every character the language shown can draw from its catalogue, in the joined forms too for a
    // right-to-left script: what its font must hold.
    std::vector<char32_t> Characters() const;

    // A test language on top of the one shown: every text 40 % longer and its ends marked ("[...~~]"),
    // so a picture shows any text that would not fit or is cut off.
    void SetPseudo(bool on) {
        _pseudo = on;
        ++_generation;
    }
    bool Pseudo() const { return _pseudo; }

    // The browser's page holds English alone and fetches another language's catalogue when that language
    // is first shown: with this on, a catalogue not there yet is on its way, and until it is in place
    // (SetLanguage again) English is shown, without reporting each text as missing.
    void SetCataloguesArriveLater(bool on) { _arriveLater = on; }
    // The language shown waits for its catalogue (see SetCataloguesArriveLater).
    bool CatalogueOnItsWay() const { return _onItsWay; }

    // Catalogues built in code (tests); an empty `english` keeps the English one loaded.
    void UseCatalogues(Catalogue english, std::optional<Catalogue> shown);

private:
    Localisation();
    std::optional<Catalogue> LoadCatalogue(const LanguageInfo& language) const;

    const LanguageInfo* _language;
    const LanguageInfo* _chosen;
    std::optional<Catalogue> _english, _shown;
    bool _englishLoaded = false;
    int _generation = 0;
    bool _pseudo = false;
    bool _arriveLater = false;
    bool _onItsWay = false;
    std::set<std::string, std::less<>> _reported;
};

// Localisation::Current().Text(...), as every panel writes it.
inline std::string Tr(std::string_view key, std::initializer_list<TextArg> args = {}) {
    return Localisation::Current().Text(key, args);
}

}  // namespace Platform
