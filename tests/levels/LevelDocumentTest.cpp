// The level file as the editor reads and writes it: every line kept, and what it writes read back by the
// level reader as the same level.
#include "levels/LevelDocument.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Vantrel::Levels;
namespace fs = std::filesystem;

namespace {

// Compares cells in order, so the same cells listed in another order would fail. The size check is
// an ASSERT because the loop indexes both lists by the first one's size; it leaves only this
// helper, and the calling test goes on.
void ExpectSameLevel(const LevelGrid& a, const LevelGrid& b, const std::string& what) {
    EXPECT_EQ(a.name, b.name) << what;
    EXPECT_EQ(a.header, b.header) << what;
    EXPECT_EQ(a.width, b.width) << what;
    EXPECT_EQ(a.height, b.height) << what;
    EXPECT_EQ(a.startIndex, b.startIndex) << what;
    ASSERT_EQ(a.cells.size(), b.cells.size()) << what;
    for (size_t i = 0; i < a.cells.size(); ++i) {
        const auto &x = a.cells[i], &y = b.cells[i];
        EXPECT_TRUE(x.col == y.col && x.row == y.row && x.hp == y.hp && x.isStart == y.isStart &&
                    x.type == y.type)
            << what << " cell " << i;
    }
}

TEST(LevelDocument, EveryShippedLevelReadsBackAsTheSameLevelAndWritingIsStable) {
    const char* assets = std::getenv("VANTREL_ASSETS");
    // A missing or empty variable fails the test instead of skipping it.
    ASSERT_TRUE(assets && *assets);
    int levels = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(assets) / "levels")) {
        if (entry.path().extension() != ".level") continue;
        // Binary mode keeps the line endings as they are in the file, so both readers get the same
        // bytes on every platform.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string name = entry.path().filename().string();
        // The same text takes two ways: straight through the level reader, and through the
        // document, its writer and then the level reader. Both must end in the same grid.
        const auto original = ParseLevelText(text.str(), name);
        const auto document = ReadLevelDocument(text.str(), name);
        ASSERT_TRUE(original && document) << name;
        const std::string written = WriteLevelDocument(*document);
        const auto reread = ParseLevelText(written, name);
        ASSERT_TRUE(reread) << name << ":\n" << written;
        ExpectSameLevel(*original, *reread, name);
        const auto again = ReadLevelDocument(written, name);
        ASSERT_TRUE(again);
        // Compared with the first written text, not with the file, because writing may change the
        // form of a line, such as S1 to S. After one pass nothing more may change.
        EXPECT_EQ(WriteLevelDocument(*again), written) << name;
        ++levels;
    }
    // Without this, a folder with no level files would pass with nothing checked.
    EXPECT_GT(levels, 10);
}

// One edit of a file: text is read, renamed if newName is set, and must be written exactly as
// written.
struct Case {
    const char* what;
    const char* text;
    const char* newName;  // nullptr: keep the name
    const char* written;
};

TEST(LevelDocument, KeepsHeaderCommentsAndNotesAndWritesTheGridInFull) {
    const Case cases[] = {
        {"comments, header order and notes stay where they were",
         "# by the level team\nhint: swipe-right\nname: Ring\npalette: dusk\n\n# top row\nS 1 1\n1 . 1\n"
         "\n# bottom\n1 1 1\n# end\n",
         nullptr,
         "# by the level team\nhint: swipe-right\nname: Ring\npalette: dusk\n\n# top row\nS 1 1\n1 . 1\n"
         "\n# bottom\n1 1 1\n# end\n"},
        {"short rows are written in full, tabs and CRLF become plain, S1 is S",
         "name: Short\r\n\r\nS1\t1\r\n. . 2 3\r\n", nullptr, "name: Short\n\nS 1 . .\n. . 2 3\n"},
        {"a renamed level changes only its name line", "pitch: 1.5\nname: Old\n\nS 1\n", "New name",
         "pitch: 1.5\nname: New name\n\nS 1\n"},
        {"a file without a name line gets one first among the header lines", "# note\nhint: x\n\nS 1\n",
         "Fresh", "# note\nname: Fresh\nhint: x\n\nS 1\n"},
        {"no header at all: the name closes the preamble", "S 1 X\n", "Plain", "name: Plain\n\nS 1 X\n"},
        {"an empty name leaves the name line out", "name: Gone\n\nS2 1\n", "", "\nS2 1\n"},
        {"a name can hold no line break", "S 1\n", "two\nlines", "name: two lines\n\nS 1\n"},
    };
    for (const auto& c : cases) {
        auto document = ReadLevelDocument(c.text, "case.level");
        ASSERT_TRUE(document) << c.what;
        // nullptr and an empty string differ: the first keeps the name that was read, the second
        // clears it, and the name line is then left out. Texts with no name line would take theirs
        // from the file name, so those cases all set one.
        if (c.newName) document->name = c.newName;
        const std::string written = WriteLevelDocument(*document);
        EXPECT_EQ(written, c.written) << c.what;
        EXPECT_TRUE(ParseLevelText(written, "case.level")) << c.what;
    }
}

TEST(LevelDocument, ReadsTheNameFromTheFileWhenThereIsNoNameLine) {
    const auto document = ReadLevelDocument("S 1\n", "levels/stone-path.level");
    ASSERT_TRUE(document);
    // The folder and the extension are both dropped from the path.
    EXPECT_EQ(document->name, "stone-path");
    EXPECT_EQ(document->width, 2);
    // A plain S is an ordinary block with one hit point that also carries the start.
    EXPECT_EQ(document->At(0, 0), (LevelSquare{LevelSquareKind::Base, 1, true}));
}

TEST(LevelDocument, ARefusedTextGivesTheReadersErrorAndNoDocument) {
    Platform::LogCapture log;
    EXPECT_FALSE(ReadLevelDocument("name: Bad\n\nS 1 Q\n", "bad.level"));
    ASSERT_EQ(log.Errors().size(), 1u);
    // Lines and columns count from 1, over the whole file: the name and the blank line are 1 and
    // 2, and Q is the fifth character of the grid line.
    EXPECT_EQ(log.Errors()[0], "level file 'bad.level' line 3, column 5: unknown cell 'Q'");
}

TEST(LevelDocument, EditsMoveNotesAlongAndKeepTheGridRectangular) {
    auto document = ReadLevelDocument("name: Grow\n\nS 1\n# under the first row\n1 1\n", "grow.level");
    ASSERT_TRUE(document);
    ASSERT_EQ(document->notes.size(), 1u);
    // Grid rows count from 0 and comment lines are not rows, so this note stands before the second
    // row, the one with index 1.
    EXPECT_EQ(document->notes[0].beforeRow, 1);

    // A note past the last row and one before the first still land in the file, at the ends.
    document->notes.push_back({9, "after everything"});
    // This text already has its comment sign and gets no second one, while the note added just
    // before has none and is given one by the writer.
    document->notes.push_back({-2, "# before everything"});
    // The column comes first, then the row: (1, 1) is the X at the end of the second row, and (0,
    // 1) the 9 at its start.
    document->At(1, 1) = {LevelSquareKind::Hard, 1, false};
    document->At(0, 1) = {LevelSquareKind::Base, 12, false};  // out of range: written at the bound
    EXPECT_EQ(WriteLevelDocument(*document),
              "name: Grow\n\n# before everything\nS 1\n# under the first row\n9 X\n# after everything\n");

    // A document whose squares do not fill its rectangle writes holes, never reads past its end.
    LevelDocument ragged;
    ragged.width = 3;
    ragged.height = 2;
    // Two squares for a 3 by 2 rectangle that needs six. They fill the first row from the left,
    // and the four that are lacking come out as holes. With no name and no header lines, the text
    // starts at the grid.
    ragged.squares = {{LevelSquareKind::Base, 1, true}, {LevelSquareKind::Base, 1, false}};
    EXPECT_EQ(WriteLevelDocument(ragged), "S 1 .\n. . .\n");
}

}  // namespace
