/*
 * Reads one language's JSON into plural forms per key and turns them into finished texts. Parse
 * stores an entry only when it has an Other form, and Format relies on that when it uses its
 * choice without a check. Format picks the form by the catalogue's own language and hands it to
 * FillPlaceholders, where the digits may follow another language.
 */
#include "platform/locale/Catalogue.h"

#include "platform/scene/Json.h"

#include "platform/locale/NumberFormat.h"

namespace Platform {
namespace {

// Compares against PluralFormName, so the spelling of the forms is kept in one place; an unknown
// name gives nullopt.
std::optional<PluralForm> FormNamed(std::string_view name) {
    for (PluralForm form : {PluralForm::Zero, PluralForm::One, PluralForm::Two, PluralForm::Few,
                            PluralForm::Many, PluralForm::Other})
        if (PluralFormName(form) == name) return form;
    return std::nullopt;
}

std::string ArgText(std::string_view language, const TextArg& arg) {
    if (const auto* n = std::get_if<std::int64_t>(&arg.Value)) return FormatInteger(language, *n);
    return std::get<std::string>(arg.Value);
}

}  // namespace

std::optional<Catalogue> Catalogue::Parse(std::string_view language, std::string_view json,
                                          std::vector<std::string>& problems) {
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next test catches.
    const Json doc = Json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        problems.push_back("not a JSON object");
        return std::nullopt;
    }
    Catalogue catalogue;
    catalogue._language = std::string(language);
    for (const auto& [key, value] : doc.items()) {
        if (key.empty() || key[0] == '$') continue;  // "$language" and other markers
        if (value.is_string()) {
            catalogue._entries[key][PluralForm::Other] = value.get<std::string>();
            continue;
        }
        if (!value.is_object() || value.empty()) {
            problems.push_back("'" + key + "' is neither a text nor plural forms");
            continue;
        }
        // Forms are gathered apart and stored only when all are good, so a damaged entry is left
        // out whole. The first bad form ends the loop and skips the check for 'other', which gives
        // at most one problem per key.
        Forms forms;
        bool good = true;
        for (const auto& [name, text] : value.items()) {
            const auto form = FormNamed(name);
            if (!form || !text.is_string()) {
                problems.push_back("'" + key + "' has a form '" + name +
                                   "' that is not a plural form's text");
                good = false;
                break;
            }
            forms[*form] = text.get<std::string>();
        }
        if (good && !forms.count(PluralForm::Other)) {
            problems.push_back("'" + key + "' has no 'other' form");
            good = false;
        }
        if (good) catalogue._entries[key] = std::move(forms);
    }
    return catalogue;
}

// The pointer leads into the map, so it must not outlive this catalogue or a change of it.
const Catalogue::Forms* Catalogue::Find(std::string_view key) const {
    const auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : &it->second;
}

std::optional<std::string> Catalogue::Format(std::string_view key, std::span<const TextArg> args,
                                             std::string_view digitsOf) const {
    const Forms* forms = Find(key);
    if (!forms) return std::nullopt;
    auto chosen = forms->find(PluralForm::Other);
    // A lone form is Other, so a count could not change the choice. Other also stays when "count"
    // is a string or when the form PluralOf names is not in the entry.
    if (forms->size() > 1) {
        for (const TextArg& arg : args)
            if (arg.Name == "count")
                if (const auto* n = std::get_if<std::int64_t>(&arg.Value))
                    if (const auto it = forms->find(PluralOf(_language, *n)); it != forms->end()) chosen = it;
    }
    return FillPlaceholders(digitsOf.empty() ? std::string_view(_language) : digitsOf, chosen->second, args);
}

std::vector<std::string> Catalogue::Placeholders(std::string_view text) {
    std::vector<std::string> names;
    // An opening brace with no closing one ends the search, and a name used twice is listed twice.
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        names.emplace_back(text.substr(open + 1, close - open - 1));
    }
    return names;
}

// Goes through the text once and does not look again at what it wrote, so braces inside a value
// stay as they are. For "{count} moves" with count 3 the name lies between 0 and 6, "3" is
// written, and at becomes 7.
std::string FillPlaceholders(std::string_view language, std::string_view text,
                             std::span<const TextArg> args) {
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        out.append(text, at, open - at);
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const TextArg* found = nullptr;
        // When two arguments share a name, the later one is used.
        for (const TextArg& arg : args)
            if (arg.Name == name) found = &arg;
        if (found)
            out += ArgText(language, *found);
        else
            out.append(text, open, close - open + 1);
        at = close + 1;
    }
    // Copies what follows the last placeholder, including an opening brace that is never closed.
    out.append(text, at);
    return out;
}

}  // namespace Platform
