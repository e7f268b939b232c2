#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/render/AssetPath.h"
#include "platform/render/Font.h"
#include "platform/render/UiBatch.h"

using namespace Platform;

namespace {

TEST(Utf8, DecodesValidSequencesAndReplacesMalformedOnes) {
    struct Case {
        std::string Text;
        std::u32string Expected;
    };
    const Case cases[] = {
        {"AB", U"AB"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x99\x82", U"\U0001F642"},
        {"a\xE2\x82", U"a\uFFFD\uFFFD"},          // truncated
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong '/'
        {"\x80z", U"\uFFFDz"},                    // stray continuation byte
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
    };
    for (const Case& c : cases) {
        const std::vector<char32_t> got = DecodeUtf8(c.Text);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.Expected) << c.Text;
    }
}

TEST(Font, BadSourcesLogOneErrorAndLeaveTheFontEmpty) {
    LogCapture log;
    Font font;
    EXPECT_FALSE(font.LoadFile("no/such/font.ttf", 32.0f));
    EXPECT_FALSE(font.LoadMemory({1, 2, 3, 4, 5, 6, 7, 8}, 32.0f));
    EXPECT_FALSE(font.Loaded());
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(font.Layout("text", {0, 0}).empty());
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = ResolveAssetPath("fonts/ui.ttf");
        if (path.empty()) GTEST_SKIP() << "fonts/ui.ttf not found (set VANTREL_ASSETS)";
        ASSERT_TRUE(_font.LoadFile(path, 48.0f));
    }
    Font _font;
};

TEST_F(FontTest, MeasureScalesAndStacksLines) {
    const glm::vec2 one = _font.Measure("LEVEL 1");
    EXPECT_GT(one.x, 100.0f);
    EXPECT_NEAR(one.y, _font.Ascent() - _font.Descent(), 1e-3f);
    const glm::vec2 half = _font.Measure("LEVEL 1", 0.5f);
    EXPECT_NEAR(half.x, one.x * 0.5f, 1e-3f);
    const glm::vec2 two = _font.Measure("LEVEL 1\nLEVEL 10");
    EXPECT_GT(two.x, one.x);
    EXPECT_NEAR(two.y, one.y + _font.LineHeight(), 1e-3f);
    EXPECT_EQ(_font.Measure("").x, 0.0f);
}

TEST_F(FontTest, AlignmentPlacesTheTextAroundTheAnchor) {
    const glm::vec2 anchor(300, 200);
    auto span = [&](TextAlign align) {
        const auto quads = _font.Layout("HELLO", anchor, align);
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const GlyphQuad& q : quads) {
            lo = glm::min(lo, q.Position);
            hi = glm::max(hi, q.Position + q.Size);
        }
        return std::pair{lo, hi};
    };
    auto [cl, ch] = span({TextAlignH::Centre, TextAlignV::Middle});
    EXPECT_NEAR((cl.x + ch.x) * 0.5f, anchor.x, 4.0f);
    EXPECT_LT(cl.y, anchor.y);
    EXPECT_GT(ch.y, anchor.y);
    auto [ll, lh] = span({TextAlignH::Left, TextAlignV::Top});
    EXPECT_NEAR(ll.x, anchor.x, 5.0f);
    EXPECT_GE(ll.y, anchor.y);
    auto [rl, rh] = span({TextAlignH::Right, TextAlignV::Baseline});
    EXPECT_NEAR(rh.x, anchor.x, 5.0f);
    EXPECT_NEAR(rh.y, anchor.y, 1.5f);  // capitals sit on the baseline
    // Spaces take room but draw nothing; glyphs outside the atlas fall back instead of vanishing.
    EXPECT_EQ(_font.Layout("A B", anchor).size(), 2u);
    EXPECT_EQ(_font.Layout("\u20AC", anchor).size(), 1u);
}

TEST(UiBatch, RecordsShapesInOrderWithClampedParameters) {
    UiBatch ui;
    ui.RoundedRect({0, 0, 100, 40}, 90.0f, glm::vec4(1));
    ui.Ring({50, 50}, 20, 30, 1.4f, glm::vec4(1));
    ui.Ring({50, 50}, 20, 10, 0.0f, glm::vec4(1));  // empty fill draws nothing
    ui.Circle({10, 10}, 5, glm::vec4(1));
    ui.Text(Font{}, "no atlas", {0, 0}, glm::vec4(1));
    const auto& items = ui.Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Shape, UiShape::RoundedRect);
    EXPECT_FLOAT_EQ(items[0].Params.x, 20.0f);  // radius limited to half the short side
    EXPECT_EQ(items[1].Shape, UiShape::Ring);
    EXPECT_FLOAT_EQ(items[1].Params.x, 20.0f);  // inner radius limited to the outer one
    EXPECT_FLOAT_EQ(items[1].Params.y, 1.0f);
    EXPECT_EQ(items[2].Rect, glm::vec4(5, 5, 10, 10));
}

}  // namespace
