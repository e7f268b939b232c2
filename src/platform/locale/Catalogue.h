// One language's player-facing texts, keyed by stable ids, with plural forms and named placeholders
// ("{count} moves"). It owns reading a catalogue file and filling a text in; which language is shown
// and the fall-back to English belong to Localisation.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/locale/PluralRules.h"

namespace Platform {

struct TextArg {
    std::string_view Name;
    std::variant<std::int64_t, std::string> Value;
    TextArg(std::string_view name, std::int64_t value) : Name(name), Value(value) {}
    TextArg(std::string_view name, int value) : Name(name), Value(std::int64_t{value}) {}
    TextArg(std::string_view name, std::string value) : Name(name), Value(std::move(value)) {}
    TextArg(std::string_view name, const char* value) : Name(name), Value(std::string(value)) {}
};

class Catalogue {
public:
    // A text with no count has one form, stored as Other.
    using Forms = std::map<PluralForm, std::string>;

    // Reads a catalogue file's JSON. Entries that are not a string or an object of plural forms are
    // left out and named in `problems`, so a partly damaged file still gives every good text; an
    // unreadable document gives nothing.
    static std::optional<Catalogue> Parse(std::string_view language, std::string_view json,
                                          std::vector<std::string>& problems);

    const std::string& Language() const { return _language; }
    const Forms* Find(std::string_view key) const;
    const std::map<std::string, Forms, std::less<>>& Entries() const { return _entries; }

    // The text for `key` with its placeholders filled in, integers written in the language's digits;
    // nothing when the key is not here. A counted text picks its form by the argument named "count".
    // `digitsOf` writes the numbers as another language does (English words shown for a text that
    // language lacks still carry its digits).
    std::optional<std::string> Format(std::string_view key, std::span<const TextArg> args,
                                      std::string_view digitsOf = {}) const;

    // The placeholder names of a text, in order of appearance ("{level} of {count}" -> level, count).
    static std::vector<std::string> Placeholders(std::string_view text);

private:
    std::string _language;
    std::map<std::string, Forms, std::less<>> _entries;
};

// Fills `{name}` placeholders of one text; an unknown name is left as written so a mistake shows.
std::string FillPlaceholders(std::string_view language, std::string_view text, std::span<const TextArg> args);

}  // namespace Platform
