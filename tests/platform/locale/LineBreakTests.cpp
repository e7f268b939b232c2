/*
 * Wraps short texts in several scripts and compares the result, newlines included, with the
 * expected string. Count measures one unit per code point, so the widths need no font.
 */
#include <gtest/gtest.h>

#include "platform/locale/LineBreak.h"
#include "platform/locale/VisualText.h"

namespace Platform {
namespace {

// Every character one unit wide, so the widths read as character counts.
float Count(std::string_view text) { return static_cast<float>(CodePoints(text).size()); }

TEST(LineBreak, BreaksAtSpacesAndBetweenIdeographsButNotBeforeClosingMarksOrAfterANumber) {
    const struct {
        const char* what;
        const char* text;
        float width;
        // A line may fill the width exactly: "blocks now" is 10 characters at width 10. The space
        // at a break is dropped. At width 8 the digit 1 would still fit after seven characters,
        // but it moves down with its counter.
        const char* wrapped;
    } cases[] = {
        {"fits", "Break the blocks", 20, "Break the blocks"},
        {"at spaces", "Break the blocks now", 10, "Break the\nblocks now"},
        {"a long word stays whole", "Unbreakable word", 5, "Unbreakable\nword"},
        {"kept lines", "a b\nc d", 3, "a b\nc d"},
        {"japanese between characters", "右にスワイプしよう", 3, "右にス\nワイプ\nしよう"},
        {"no line starts with a closing mark", "あいう。えお", 3, "あい\nう。え\nお"},
        {"chinese", "击碎方块最多留一块", 5, "击碎方块最\n多留一块"},
        {"a number keeps its counter", "残していいのは1個まで", 8, "残していいのは\n1個まで"},
        {"korean at its spaces", "블록을 모두 깼어요", 6, "블록을 모두\n깼어요"},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width, Count), c.wrapped) << c.what;
}

}  // namespace
}  // namespace Platform
