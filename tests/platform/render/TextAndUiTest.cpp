/*
 * Tests UTF-8 decoding, font baking, measuring and layout, and the recording of 2D shapes. The
 * tests that need a real font share a fixture, which loads one at 48 pixels and skips them if it
 * is not found. That font is the reference: a second font, loaded with its atlas deferred or read
 * back from a saved bake, must give the same metrics, texels and quads. Tests of bad input capture
 * the log and count its errors, so a failure that is silent or reported twice fails too. The
 * saved-bake tests write a temporary file and delete it themselves.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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
    // A malformed sequence gives one U+FFFD per byte, not one for the whole: the two bytes left of
    // the cut sequence give two, the three of the surrogate give three. A hex escape takes in all
    // the hex digits that follow it, so a letter from a to f right after one would change the
    // byte; t and z end it.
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

// The file and the memory block are refused with one error each, hence two. Layout on the empty
// font returns no quads and must not log, or the count would hide it only because it is read
// first.
TEST(Font, BadSourcesLogOneErrorAndLeaveTheFontEmpty) {
    LogCapture log;
    Font font;
    EXPECT_FALSE(font.LoadFile("no/such/font.ttf", 32.0f));
    EXPECT_FALSE(font.LoadMemory({1, 2, 3, 4, 5, 6, 7, 8}, 32.0f));
    EXPECT_FALSE(font.Loaded());
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(font.Layout("text", {0, 0}).empty());
}

// GoogleTest builds a new fixture for each test, so no test sees a font changed by another. A skip
// or a failed assertion in SetUp also keeps the test body from running, so bodies can rely on a
// loaded font.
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
    // One line is as tall as ascent minus descent; a further line adds LineHeight, not that height
    // again.
    EXPECT_NEAR(one.y, _font.Ascent() - _font.Descent(), 1e-3f);
    const glm::vec2 half = _font.Measure("LEVEL 1", 0.5f);
    EXPECT_NEAR(half.x, one.x * 0.5f, 1e-3f);
    const glm::vec2 two = _font.Measure("LEVEL 1\nLEVEL 10");
    EXPECT_GT(two.x, one.x);
    EXPECT_NEAR(two.y, one.y + _font.LineHeight(), 1e-3f);
    EXPECT_EQ(_font.Measure("").x, 0.0f);
}

TEST_F(FontTest, ADeferredBakeMeasuresAsTheBakeAndLaysOutTheSameOnceRasterised) {
    Font deferred;
    // The pixel height must equal the fixture's 48, or none of the comparisons below would hold.
    ASSERT_TRUE(deferred.LoadFile(ResolveAssetPath("fonts/ui.ttf"), 48.0f, true));
    EXPECT_TRUE(deferred.AtlasPixels().empty());
    // Latin-1, a sign beyond it, and one the font cannot show (drawn as '?').
    for (const char* text : {"LEVEL 1", "\xC3\xA9t\xC3\xA9 \xE2\x80\xA6", "\xE4\xB8\xAD", "a\nbb"}) {
        // Measured before LoadPixels, so this passes only if the metrics are complete without the
        // atlas.
        EXPECT_EQ(deferred.Measure(text), _font.Measure(text)) << text;
    }
    EXPECT_EQ(deferred.LineHeight(), _font.LineHeight());
    ASSERT_TRUE(deferred.LoadPixels());
    EXPECT_EQ(deferred.AtlasPixels(), _font.AtlasPixels());
    const auto a = deferred.Layout("HELLO", {10, 20}), b = _font.Layout("HELLO", {10, 20});
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Position, b[i].Position);
        EXPECT_EQ(a[i].Uv, b[i].Uv);
    }
}

TEST_F(FontTest, AlignmentPlacesTheTextAroundTheAnchor) {
    const glm::vec2 anchor(300, 200);
    // Returns the box around the quads. The corners start inverted at plus and minus 1e9 so that
    // the first quad replaces both; text without quads would leave them so. Y grows downwards, so
    // lo is the top left.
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

// A bake saved by the build and read back at start is the bake itself: the same texels, metrics and
// quads, so text looks the same whichever way the game got its font.
TEST_F(FontTest, ASavedBakeReadsBackIdentical) {
    // The process id keeps test processes running side by side off each other's file.
    const auto file =
        std::filesystem::temp_directory_path() / ("vantrel-font-" + std::to_string(::getpid()) + ".glyphs");
    ASSERT_TRUE(_font.SaveBaked(file.string()));
    Font read, deferred;
    ASSERT_TRUE(read.LoadBaked(file.string()));
    // Read without its texels, the atlas comes from the file when first asked for, as often as asked.
    ASSERT_TRUE(deferred.LoadBaked(file.string(), true));
    EXPECT_TRUE(deferred.AtlasPixels().empty());
    ASSERT_TRUE(deferred.LoadPixels());
    EXPECT_TRUE(deferred.AtlasPixels() == _font.AtlasPixels());
    deferred.ReleasePixels();
    ASSERT_TRUE(deferred.LoadPixels());
    EXPECT_TRUE(deferred.AtlasPixels() == _font.AtlasPixels());
    // The file may go only now: the deferred font reads it again at each LoadPixels above, while
    // the other already holds its texels.
    std::filesystem::remove(file);
    EXPECT_EQ(read.PixelHeight(), _font.PixelHeight());
    EXPECT_EQ(read.LineHeight(), _font.LineHeight());
    EXPECT_EQ(read.AtlasWidth(), _font.AtlasWidth());
    EXPECT_EQ(read.AtlasHeight(), _font.AtlasHeight());
    EXPECT_TRUE(read.AtlasPixels() == _font.AtlasPixels());
    const std::string text = "LEVEL 12\n\u00C9t\u00E9 \u2014 x1\u2026 \u20AC";
    const auto a = _font.Layout(text, {10, 20}, {TextAlignH::Centre, TextAlignV::Middle}, 1.5f);
    const auto b = read.Layout(text, {10, 20}, {TextAlignH::Centre, TextAlignV::Middle}, 1.5f);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Position, b[i].Position);
        EXPECT_EQ(a[i].Size, b[i].Size);
        EXPECT_EQ(a[i].Uv, b[i].Uv);
    }
    // The atlas keeps only the rows its glyphs use.
    int lastRow = 0;
    // Finds the last row with a texel that is not zero. If that is row 99, the atlas may be at
    // most 103 rows high, which leaves three empty rows below the glyphs.
    for (int y = 0; y < _font.AtlasHeight(); ++y)
        for (int x = 0; x < _font.AtlasWidth(); ++x)
            if (_font.AtlasPixels()[static_cast<size_t>(y) * _font.AtlasWidth() + x]) lastRow = y;
    EXPECT_LE(_font.AtlasHeight(), lastRow + 4);
}

TEST_F(FontTest, ADamagedBakeLogsOneErrorAndLeavesTheFontEmpty) {
    const auto file =
        std::filesystem::temp_directory_path() / ("vantrel-font-" + std::to_string(::getpid()) + ".glyphs");
    ASSERT_TRUE(_font.SaveBaked(file.string()));
    std::string good;
    {
        // The inner scope closes the file before the cases below overwrite it.
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Works on a copy, so each case has one changed byte in an otherwise intact bake. The offsets
    // follow the layout SaveBaked writes and must change with it; the last one is 36 + 16 + 3 =
    // 55.
    auto with = [&](size_t at, char byte) {
        std::string s = good;
        s[at] = byte;
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"a TrueType file", "\0\1\0\0 not a bake"},
        {"another version", with(4, 9)},
        {"cut short", good.substr(0, good.size() - 100)},
        {"trailing bytes", good + "xx"},
        {"an atlas too wide", with(31, 0x7f)},
        {"a glyph outside the atlas", with(36 + 4 * 4 + 3, 0x7f)},  // first glyph's u0 huge
    };
    for (const Case& c : cases)
        for (bool defer : {false, true}) {
            // The stream is a temporary that closes at the end of this statement, so the bytes are
            // in the file before LoadBaked opens it. Both modes must refuse at load: a deferred
            // load may not leave a wrong length for LoadPixels to find.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
            LogCapture log;
            Font font;
            EXPECT_FALSE(font.LoadBaked(file.string(), defer)) << c.name;
            EXPECT_FALSE(font.Loaded()) << c.name;
            EXPECT_EQ(log.Errors().size(), 1u) << c.name;
        }
    // A bake cut short after its metrics were read: its texels are refused once, not drawn as garbage.
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << good;
        Font font;
        ASSERT_TRUE(font.LoadBaked(file.string(), true));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << good.substr(0, good.size() / 2);
        // Capturing starts after the good load, so the one error counted comes from LoadPixels.
        LogCapture log;
        EXPECT_FALSE(font.LoadPixels());
        EXPECT_TRUE(font.AtlasPixels().empty());
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    std::filesystem::remove(file);
    LogCapture log;
    Font font;
    EXPECT_FALSE(font.LoadBaked(file.string()));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(UiBatch, RecordsShapesInOrderWithClampedParameters) {
    UiBatch ui;
    ui.RoundedRect({0, 0, 100, 40}, 90.0f, glm::vec4(1));
    ui.Ring({50, 50}, 20, 30, 1.4f, glm::vec4(1));
    ui.Ring({50, 50}, 20, 10, 0.0f, glm::vec4(1));  // empty fill draws nothing
    ui.Circle({10, 10}, 5, glm::vec4(1));
    ui.Text(Font{}, "no atlas", {0, 0}, glm::vec4(1));
    const auto& items = ui.Items();
    // Five calls leave three items, as the ring with no fill and the text in an unloaded font
    // record nothing. The assertion stops the test before a missing item is indexed.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Shape, UiShape::RoundedRect);
    EXPECT_FLOAT_EQ(items[0].Params.x, 20.0f);  // radius limited to half the short side
    EXPECT_EQ(items[1].Shape, UiShape::Ring);
    EXPECT_FLOAT_EQ(items[1].Params.x, 20.0f);  // inner radius limited to the outer one
    EXPECT_FLOAT_EQ(items[1].Params.y, 1.0f);
    // Centre 10 minus radius 5 gives the corner at 5, and the sides are twice the radius.
    EXPECT_EQ(items[2].Rect, glm::vec4(5, 5, 10, 10));
}

}  // namespace
