// The shipped catalogues against each other and against the code: every English key in every language
// with the plural forms that language needs and the same placeholders, and no key that nothing uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/locale/Catalogue.h"
#include "platform/locale/Languages.h"
#include "platform/locale/PluralRules.h"

namespace Platform {
namespace {

// Loads catalogues from the source tree and checks them in two ways. One helper compares each
// listed language with English in both directions, key by key, and runs once for each of the two
// catalogue folders. The last two tests join source files into one string and search it for each
// English key in quotes. Every path starts from this root, so the working directory does not
// matter.
const std::filesystem::path SOURCE = VANTREL_SOURCE_DIR;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's catalogues sit in assets/locale, the level editor's page's own in assets/locale/editor.
Catalogue Load(std::string_view code, const std::filesystem::path& folder = "assets/locale") {
    std::vector<std::string> problems;
    auto catalogue =
        Catalogue::Parse(code, ReadFile(SOURCE / folder / (std::string(code) + ".json")), problems);
    // These checks do not stop the test: after a failed parse the caller gets an empty catalogue
    // and goes on.
    EXPECT_TRUE(catalogue) << code;
    EXPECT_TRUE(problems.empty()) << code << ": " << (problems.empty() ? "" : problems.front());
    return catalogue ? *catalogue : Catalogue{};
}

// A multiset ignores order, since translations may move placeholders around, but still counts
// repeats: {count, name} equals {name, count}, not {count, count, name}.
std::multiset<std::string> PlaceholderSet(std::string_view text) {
    const auto names = Catalogue::Placeholders(text);
    return {names.begin(), names.end()};
}

void ExpectEveryLanguageHasEveryText(const std::filesystem::path& folder) {
    const Catalogue english = Load("en", folder);
    // With no English entries the loops below would have nothing to compare and would pass.
    ASSERT_FALSE(english.Entries().empty());
    for (const LanguageInfo& language : Languages()) {
        const Catalogue shown = Load(language.Code, folder);
        for (const auto& [key, forms] : english.Entries()) {
            const Catalogue::Forms* translated = shown.Find(key);
            if (!translated) {
                ADD_FAILURE() << language.Code << " has no '" << key << "'";
                continue;
            }
            // English's Other form is the reference for every translated form, whatever its plural
            // category.
            const auto wanted = PlaceholderSet(forms.at(PluralForm::Other));
            const bool counted = forms.size() > 1;
            if (counted) {
                // The forms come from the language's own rules, not from those English has, so a
                // language may need more of them.
                for (PluralForm form : PluralFormsOf(language.Code))
                    EXPECT_TRUE(translated->count(form))
                        << language.Code << " '" << key << "' lacks the form " << PluralFormName(form);
            }
            for (const auto& [form, text] : *translated) {
                auto got = PlaceholderSet(text);
                // A language may spell one or two out in words ("one block left") instead of a digit.
                const bool spelled =
                    form == PluralForm::Zero || form == PluralForm::One || form == PluralForm::Two;
                // If English wants {count, name} and the One form has only {name}, count is added
                // and the sets match. A missing name still fails, as does a missing count in the
                // remaining forms or in a text that English does not count.
                if (spelled && counted && !got.count("count") && wanted.count("count")) got.insert("count");
                EXPECT_EQ(got, wanted) << language.Code << " '" << key << "' (" << PluralFormName(form)
                                       << "): \"" << text << "\"";
            }
        }
        for (const auto& [key, forms] : shown.Entries())
            EXPECT_TRUE(english.Find(key)) << language.Code << " has '" << key << "', which English does not";
    }
}

TEST(CatalogueFiles, EveryLanguageHasEveryTextWithItsFormsAndPlaceholders) {
    ExpectEveryLanguageHasEveryText("assets/locale");
}

TEST(CatalogueFiles, TheEditorsCataloguesHaveEveryTextWithItsFormsAndPlaceholders) {
    ExpectEveryLanguageHasEveryText("assets/locale/editor");
}

TEST(CatalogueFiles, EveryKeyIsUsed) {
    std::string code;
    // The catalogue folder is not listed here, because there each key would count as its own use.
    for (const char* folder : {"src", "app", "assets/templates", "assets/scenes", "web"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(SOURCE / folder)) {
            const auto ext = entry.path().extension();
            if (ext == ".cpp" || ext == ".h" || ext == ".json" || ext == ".js" || ext == ".mjs" ||
                ext == ".html")
                code += ReadFile(entry.path());
        }
    }
    const Catalogue english = Load("en");
    // The quotes make the match exact: "play" is not found inside "playAgain". A key put together
    // from pieces at run time would not be found either.
    for (const auto& [key, forms] : english.Entries())
        EXPECT_NE(code.find("\"" + key + "\""), std::string::npos) << "nothing uses '" << key << "'";
}

TEST(CatalogueFiles, EveryEditorKeyIsUsedByTheEditorsPage) {
    std::string code;
    // Only the folder's direct entries are read, with no filter on extension.
    for (const auto& entry : std::filesystem::directory_iterator(SOURCE / "web/editor"))
        code += ReadFile(entry.path());
    const Catalogue english = Load("en", "assets/locale/editor");
    ASSERT_FALSE(english.Entries().empty());
    for (const auto& [key, forms] : english.Entries())
        EXPECT_NE(code.find("\"" + key + "\""), std::string::npos)
            << "nothing in web/editor uses '" << key << "'";
}

}  // namespace
}  // namespace Platform
