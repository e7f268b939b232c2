#include <gtest/gtest.h>

#include "platform/locale/VisualText.h"

namespace Platform {
namespace {

std::string Utf8(std::u32string_view text) {
    std::string out;
    AppendUtf8(text, out);
    return out;
}

TEST(VisualText, ArabicJoinsAndRunsRightToLeftWithNumbersLeftToRight) {
    const struct {
        const char* what;
        std::u32string logical;
        bool rightToLeft;
        std::u32string visual;
    } cases[] = {
        // "stage 12": the word's letters in their joined forms, reversed; the number stays in order
        // and sits on the left, where a right-to-left reader ends.
        {"word and number", U"\u0627\u0644\u0645\u0631\u062D\u0644\u0629 \u0661\u0662", true,
         U"\u0661\u0662 \uFE94\uFEE0\uFEA3\uFEAE\uFEE4\uFEDF\uFE8D"},
        // Lam before alef is one glyph; the letter after an alef does not join back to it.
        {"lam-alef", U"\u0633\u0644\u0627\u0645", true, U"\uFEE1\uFEFC\uFEB3"},
        {"lam-alef alone", U"\u0644\u0627", true, U"\uFEFB"},
        // Latin inside a right-to-left paragraph keeps its own order.
        {"latin in arabic", U"x3", true, U"x3"},
        {"brackets mirror", U"\u0627 (\u0628)", true, U"(\uFE8F) \uFE8D"},
        {"numbers keep their separators", U"\u0628 1,234", true, U"1,234 \uFE8F"},
        {"latin with its number in arabic", U"\u0628 LEVEL 1", true, U"LEVEL 1 \uFE8F"},
        {"left-to-right text is untouched", U"LEVEL 12", false, U"LEVEL 12"},
        {"arabic word in a left-to-right line", U"A \u0628\u0628 B", false, U"A \uFE90\uFE91 B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VisualText(Utf8(c.logical), c.rightToLeft), Utf8(c.visual)) << c.what;
    EXPECT_EQ(VisualText(Utf8(U"\u0628\n\u0627\u0628"), true), Utf8(U"\uFE8F\n\uFE8F\uFE8D"))
        << "line by line";
    EXPECT_TRUE(HasRightToLeft(Utf8(U"a\u0628")));
    EXPECT_FALSE(HasRightToLeft("plain"));
}

}  // namespace
}  // namespace Platform
