/*
 * Checks the steps that lead from a device's locale string to text on screen: choosing a listed
 * language, its plural form, its digits and grouping, filling catalogue entries, and falling back
 * to English. Most tests run a table of inputs through one free function. The Localisation tests
 * instead work on the instance that Localisation::Current() returns, so each puts English back at
 * its end for whatever runs next. The last test covers the UTF-8 reader.
 */
#include <gtest/gtest.h>

#include "platform/locale/Catalogue.h"
#include "platform/locale/Languages.h"
#include "platform/locale/Localisation.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/PluralRules.h"
#include "platform/locale/Utf8.h"
#include "platform/log/Log.h"
#include "support/TempAssetRoot.h"

namespace Platform {
namespace {

// Case, the separator and an encoding suffix make no difference to the match. A region that is not
// listed falls back to its language, so "pt-PT" gives pt-BR and "de-AT" gives de.
TEST(Languages, DeviceLocalesPickTheListedLanguage) {
    const struct {
        const char* locale;
        const char* code;  // nullptr: no listed language
    } cases[] = {
        {"en_US.UTF-8", "en"},
        {"pt_BR", "pt-BR"},
        {"pt-PT", "pt-BR"},
        {"PT-br", "pt-BR"},
        {"zh-Hans-CN", "zh"},
        {"zh_CN.GB2312", "zh"},
        {"de-AT", "de"},
        {"ar-EG", "ar"},
        {"ja", "ja"},
        {"nl-NL", nullptr},
        {"C", nullptr},
        {"", nullptr},
        {"../../etc/passwd", nullptr},
    };
    for (const auto& c : cases) {
        const LanguageInfo* found = MatchLocale(c.locale);
        if (!c.code) {
            EXPECT_EQ(found, nullptr) << c.locale;
        } else {
            // Has to be an ASSERT, because the next line dereferences found.
            ASSERT_NE(found, nullptr) << c.locale;
            EXPECT_EQ(found->Code, c.code) << c.locale;
        }
    }
    // Flags and page parameters take a listed code only, never a locale to be guessed at.
    EXPECT_EQ(FindLanguage("de-AT"), nullptr);
    EXPECT_EQ(FindLanguage("locale/../de"), nullptr);
    // Pins the size of the list, so adding or removing a language means changing this number too.
    EXPECT_EQ(Languages().size(), 12u);
}

// The rows sit where a rule turns. In Russian 21 follows its last digit and is One, while 11 is
// Many. Arabic looks at the last two digits of larger numbers, so 103 counts like 3 and is Few,
// but 100 is Other.
TEST(PluralRules, FormsFollowEachLanguagesRules) {
    const struct {
        const char* language;
        std::int64_t n;
        PluralForm form;
    } cases[] = {
        {"en", 1, PluralForm::One},     {"en", 0, PluralForm::Other}, {"en", 11, PluralForm::Other},
        {"fr", 0, PluralForm::One},     {"fr", 2, PluralForm::Other}, {"fr", 1000000, PluralForm::Many},
        {"pt-BR", 0, PluralForm::One},  {"es", 0, PluralForm::Other}, {"es", 1, PluralForm::One},
        {"ru", 1, PluralForm::One},     {"ru", 21, PluralForm::One},  {"ru", 11, PluralForm::Many},
        {"ru", 3, PluralForm::Few},     {"ru", 13, PluralForm::Many}, {"ru", 24, PluralForm::Few},
        {"ru", 5, PluralForm::Many},    {"ar", 0, PluralForm::Zero},  {"ar", 2, PluralForm::Two},
        {"ar", 7, PluralForm::Few},     {"ar", 103, PluralForm::Few}, {"ar", 11, PluralForm::Many},
        {"ar", 100, PluralForm::Other}, {"ja", 1, PluralForm::Other}, {"tr", 1, PluralForm::One},
    };
    for (const auto& c : cases) EXPECT_EQ(PluralOf(c.language, c.n), c.form) << c.language << " " << c.n;
}

// Spanish and Russian leave four digits ungrouped; Spanish groups from five, where German already
// groups 1234. The French literal is split in two because a hex escape takes in every hex digit
// after it, and would swallow the 345. INT64_MIN is here because its magnitude does not fit in an
// int64_t, so simply negating it would overflow.
TEST(NumberFormat, DigitsAndGroupingOfEachLanguage) {
    const struct {
        const char* language;
        std::int64_t n;
        const char* text;
    } cases[] = {
        {"en", 1234567, "1,234,567"},
        {"en", 999, "999"},
        {"de", 1234, "1.234"},
        {"es", 1234, "1234"},
        {"es", 12345, "12.345"},
        {"fr", 12345,
         "12\xe2\x80\xaf"
         "345"},
        {"ru", 1234, "1234"},
        {"ar", 105, "\xd9\xa1\xd9\xa0\xd9\xa5"},
        {"en", -42, "-42"},
        {"en", INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatInteger(c.language, c.n), c.text) << c.language << " " << c.n;
}

TEST(Catalogue, PlaceholdersAndPluralFormsAreFilledIn) {
    std::vector<std::string> problems;
    auto ru = Catalogue::Parse("ru",
                               R"({"$language": "ru", "moves": {"one": "{count} ход", "few": "{count} хода",
                                   "many": "{count} ходов", "other": "{count} хода"},
                                   "title": "УРОВЕНЬ {level}", "bad": 7, "noOther": {"one": "x"}})",
                               problems);
    ASSERT_TRUE(ru);
    // "bad" is a number instead of text, and "noOther" lacks the "other" form. Neither stops the
    // rest of the catalogue from loading.
    EXPECT_EQ(problems.size(), 2u) << "the two damaged entries are named, the rest kept";
    // One value for each Russian form: 21 takes "one", 3 takes "few" and 12 takes "many".
    const TextArg one[] = {{"count", 21}}, few[] = {{"count", 3}}, many[] = {{"count", 12}};
    EXPECT_EQ(ru->Format("moves", one), "21 ход");
    EXPECT_EQ(ru->Format("moves", few), "3 хода");
    EXPECT_EQ(ru->Format("moves", many), "12 ходов");
    const TextArg level[] = {{"level", 12345}};
    // An integer argument goes through the language's number format even in an entry without
    // plural forms, so 12345 comes out grouped.
    EXPECT_EQ(ru->Format("title", level),
              "УРОВЕНЬ 12\xc2\xa0"
              "345");
    // A damaged entry reads as absent, which a caller can tell apart from empty text.
    EXPECT_EQ(ru->Format("bad", {}), std::nullopt);
    // A placeholder without an argument stays as written, so the gap shows on screen.
    EXPECT_EQ(FillPlaceholders("en", "{a} and {b}", std::vector<TextArg>{{"a", "x"}}), "x and {b}");
    EXPECT_EQ(Catalogue::Placeholders("{level} of {count}"), (std::vector<std::string>{"level", "count"}));
    // Text that is not JSON yields no catalogue at all, unlike a single damaged entry.
    EXPECT_FALSE(Catalogue::Parse("en", "{not json", problems));
}

TEST(Localisation, MissingTextFallsBackToEnglishAndIsReportedOnce) {
    std::vector<std::string> problems;
    auto en = Catalogue::Parse("en", R"({"a": "Hello", "b": "LEVEL {level}"})", problems);
    auto de = Catalogue::Parse("de", R"({"a": "Hallo"})", problems);
    ASSERT_TRUE(en && de);
    Localisation& l = Localisation::Current();
    l.UseCatalogues(*en, *de);
    LogCapture log;
    EXPECT_EQ(l.Text("a"), "Hallo");
    EXPECT_EQ(l.Text("b", {{"level", 1000}}), "LEVEL 1.000") << "English words, German digits";
    // The second use of the same missing key must not add a warning; the count below stays at one.
    EXPECT_EQ(l.Text("b", {{"level", 2}}), "LEVEL 2");
    EXPECT_EQ(log.Warnings().size(), 1u);
    // With neither language holding the key, the key itself is shown, and this counts as an error
    // instead of a warning.
    EXPECT_EQ(l.Text("nowhere"), "nowhere");
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FALSE(l.SetLanguage("xx"));
    EXPECT_EQ(l.Language().Code, "de") << "an unknown code leaves the language shown as it was";
    // The instance is shared, so German must not stay in place for later tests.
    l.UseCatalogues(*en, std::nullopt);
}

// The browser's page fetches a catalogue when its language is first shown: until it is in, English
// shows and nothing is reported missing; natively a missing catalogue is still an error.
TEST(Localisation, ACatalogueOnItsWayShowsEnglishQuietlyUntilItArrives) {
    // A root of this test's own, where locale/de.json is not found until the test writes it.
    AssetsTest::TempAssetRoot root;
    std::vector<std::string> problems;
    const auto en = Catalogue::Parse("en", R"({"a": "Hello"})", problems);
    ASSERT_TRUE(en);
    Localisation& l = Localisation::Current();
    l.UseCatalogues(*en, std::nullopt);
    // Must be set before SetLanguage, which otherwise treats the missing file as an error, as the
    // end of this test shows.
    l.SetCataloguesArriveLater(true);
    LogCapture log;
    ASSERT_TRUE(l.SetLanguage("de"));
    EXPECT_TRUE(l.CatalogueOnItsWay());
    EXPECT_EQ(l.Text("a"), "Hello");
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_TRUE(log.Errors().empty());
    // English is shown whole meanwhile: Arabic's digits and direction wait with its words.
    ASSERT_TRUE(l.SetLanguage("ar"));
    // Language() is what is being shown and Chosen() is what was asked for; they differ while a
    // catalogue is awaited.
    EXPECT_EQ(l.Language().Code, "en");
    EXPECT_EQ(l.Chosen().Code, "ar");
    EXPECT_FALSE(l.Language().RightToLeft);
    ASSERT_TRUE(l.SetLanguage("de"));
    EXPECT_EQ(l.Chosen().Code, "de");

    root.Write("locale/de.json", R"({"$language": "de", "a": "Hallo"})");
    // Asking again for the code already chosen is what picks up the file once it is there.
    ASSERT_TRUE(l.SetLanguage("de"));
    EXPECT_FALSE(l.CatalogueOnItsWay());
    EXPECT_EQ(l.Text("a"), "Hallo");
    EXPECT_EQ(l.Language().Code, "de");

    // With the flag off a missing file is final: nothing is awaited, English stays and an error is
    // logged. This also puts the shared flag back for later tests.
    l.SetCataloguesArriveLater(false);
    ASSERT_TRUE(l.SetLanguage("fr"));
    EXPECT_FALSE(l.CatalogueOnItsWay());
    EXPECT_EQ(l.Text("a"), "Hello");
    EXPECT_FALSE(log.Errors().empty()) << "natively a missing catalogue is reported";
    l.UseCatalogues(*en, std::nullopt);
}

// Stored files and queued events are checked with this one reading of UTF-8.
TEST(Utf8, OnlyWellFormedSequencesAreTaken) {
    const struct {
        std::string_view text;
        std::size_t length;  // of the sequence at the start; 0 when it is not one
    } cases[] = {
        {"a", 1},
        {"\xC3\xA9", 2},          // é
        {"\xE2\x82\xAC", 3},      // €
        {"\xF0\x9F\x98\x80", 4},  // an emoji
        {"\x80", 0},              // a continuation byte alone
        {"\xC3", 0},              // cut short
        {"\xC3\x28", 0},          // not followed by a continuation byte
        {"\xC0\xAF", 0},          // overlong
        {"\xED\xA0\x80", 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
        {"\xFF", 0},
    };
    for (const auto& c : cases) {
        // PrintToString escapes the raw bytes, so a failing row can be read in the message.
        EXPECT_EQ(Utf8SequenceLength(c.text, 0), c.length) << testing::PrintToString(std::string(c.text));
        // Each sample is a single sequence or a broken one with nothing valid before it, so the
        // whole text is valid exactly when its length is not 0.
        EXPECT_EQ(IsValidUtf8(c.text), c.length != 0);
    }
    // Empty text is valid although no sequence starts in it.
    EXPECT_TRUE(IsValidUtf8(""));
    // A good start is not enough: the check has to reach the sequence cut short at the end.
    EXPECT_FALSE(IsValidUtf8("ok \xC3"));
}

}  // namespace
}  // namespace Platform
