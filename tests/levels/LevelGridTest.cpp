/*
 * Checks how level text becomes a LevelGrid and what is logged when it cannot. Texts go straight
 * into ParseLevelText, or through a temporary file into LoadLevelFile, and the result is either a
 * filled grid or an empty optional with one error line. A LogCapture has to exist before the call
 * it watches, and it is cleared between calls so that an old error cannot satisfy a later check.
 * Line and column in the messages count from 1 and refer to the whole text, header and comments
 * included.
 */
#include "levels/LevelGrid.h"
#include "levels/LevelImporter.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace Vantrel::Levels;

namespace {

// One text mixes Windows line ends, tabs, repeated spaces, indented comments and a blank line
// between grid rows; none of them may change the grid or log an error.
TEST(LevelGridParse, ReadsHeaderCommentsAndCellsInFileOrder) {
    const char* text =
        "# a comment before the header\r\n"
        "name: Two Rooms\r\n"
        "pitch: 1.5\r\n"
        "colors: sunset-3\r\n"
        "hint: swipe-right\r\n"
        "author-note: keep me\r\n"
        "\r\n"
        "  # an indented comment between header and grid\r\n"
        "X  1\t2\r\n"
        "\r\n"
        "S3 .  .  9\r\n"
        ". 5 \r\n";
    Platform::LogCapture log;
    const auto grid = ParseLevelText(text, "levels/rooms.level");
    ASSERT_TRUE(grid.has_value());
    EXPECT_TRUE(log.Errors().empty());

    EXPECT_EQ(grid->name, "Two Rooms");
    EXPECT_FLOAT_EQ(grid->pitch, 1.5f);
    EXPECT_EQ(grid->palette, "sunset-3");
    EXPECT_EQ(grid->hint, "swipe-right");
    // A key the grid has no field for is kept in the header map, and a known key such as colors is
    // found both there and in its own field.
    EXPECT_EQ(grid->header.at("author-note"), "keep me");
    EXPECT_EQ(grid->header.at("colors"), "sunset-3");
    // The width is that of the longest row: the rows hold 3, 4 and 2 cells. The blank line inside
    // the grid does not count towards the height.
    EXPECT_EQ(grid->width, 4);
    EXPECT_EQ(grid->height, 3);

    struct Expected {
        int col, row, hp;
        bool isStart;
        LevelCellType type;
    };
    // Holes get no entry, so the list is shorter than width times height. A hard block is listed
    // with 1 hit point, and S3 is a start block with 3.
    const std::vector<Expected> expected = {
        {0, 0, 1, false, LevelCellType::Hard}, {1, 0, 1, false, LevelCellType::Base},
        {2, 0, 2, false, LevelCellType::Base}, {0, 1, 3, true, LevelCellType::Base},
        {3, 1, 9, false, LevelCellType::Base}, {1, 2, 5, false, LevelCellType::Base},
    };
    ASSERT_EQ(grid->cells.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(grid->cells[i].col, expected[i].col);
        EXPECT_EQ(grid->cells[i].row, expected[i].row);
        EXPECT_EQ(grid->cells[i].hp, expected[i].hp);
        EXPECT_EQ(grid->cells[i].isStart, expected[i].isStart);
        EXPECT_EQ(grid->cells[i].type, expected[i].type);
    }
    // An index into cells, not a position in the grid: three blocks come before S3 in file order.
    EXPECT_EQ(grid->startIndex, 3);
    EXPECT_EQ(grid->CellIndexAt(3, 1), 4);
    EXPECT_EQ(grid->CellIndexAt(1, 1), -1);
    EXPECT_EQ(grid->CellIndexAt(3, 2), -1);  // past the end of a short row
    // The start block is counted among the base blocks.
    EXPECT_EQ(grid->BaseBlockCount(), 5);
    EXPECT_EQ(grid->HardBlockCount(), 1);

    // The first grid line is the far side: largest Z.
    const glm::vec3 farLeft = CellLocalPosition(*grid, 0, 0);
    // Column 3 at pitch 1.5 gives x = 4.5, and row 0 of 3 gives z = (3 - 1 - 0) * 1.5 = 3. Cell
    // (3, 2) holds no block, yet its position is still defined.
    const glm::vec3 nearRight = CellLocalPosition(*grid, 3, 2);
    EXPECT_FLOAT_EQ(farLeft.x, 0.0f);
    EXPECT_FLOAT_EQ(farLeft.z, 3.0f);
    EXPECT_FLOAT_EQ(nearRight.x, 4.5f);
    EXPECT_FLOAT_EQ(nearRight.y, 0.0f);
    EXPECT_FLOAT_EQ(nearRight.z, 0.0f);
}

// Without a name the file name serves, stripped of folders and extension. Defaults go into the
// fields only; the header map holds just what the text said.
TEST(LevelGridParse, DefaultsWithoutHeader) {
    const auto grid = ParseLevelText("S 1\n", "assets/levels/ordered/07-corner.level");
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->name, "07-corner");
    EXPECT_FLOAT_EQ(grid->pitch, 1.0f);
    EXPECT_TRUE(grid->hint.empty());
    EXPECT_TRUE(grid->header.empty());
}

struct BadFile {
    const char* text;
    const char* expected;  // the part after the file name
};

class LevelGridErrors : public testing::TestWithParam<BadFile> {};

// Compares the whole message, so any change to its wording or position has to be made in the table
// too. Exactly one error is expected, even for a text with more than one thing wrong.
TEST_P(LevelGridErrors, OneErrorLineWithLineAndColumn) {
    Platform::LogCapture log;
    EXPECT_FALSE(ParseLevelText(GetParam().text, "levels/foo.level").has_value());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], std::string("level file 'levels/foo.level' ") + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LevelGridErrors,
    testing::Values(
        BadFile{"name: a\n\nS 1 . Q\n", "line 3, column 7: unknown cell 'Q'"},
        BadFile{"S 0\n", "line 1, column 3: unknown cell '0'"},
        BadFile{"S 1\n1 S0\n", "line 2, column 3: unknown cell 'S0'"},
        BadFile{"S 1 x\n", "line 1, column 5: unknown cell 'x'"},
        BadFile{"S 11\n", "line 1, column 3: unknown cell '11'"},
        BadFile{"# comment\n1 1\n. X\n", "line 2, column 1: no start block 'S' in the grid"},
        BadFile{"S 1\n1 1 S2\n", "line 2, column 5: second start block (the first is at line 1, column 1)"},
        BadFile{"name: nothing here\n# only comments\n\n",
                "line 4, column 1: empty grid: no grid rows after the header"},
        BadFile{"", "line 1, column 1: empty grid: no grid rows after the header"},
        BadFile{"pitch: wide\nS 1\n",
                "line 1, column 8: bad header value 'wide' for 'pitch' (a number of at least 1)"},
        BadFile{"pitch: 0\nS 1\n",
                "line 1, column 8: bad header value '0' for 'pitch' (a number of at least 1)"},
        BadFile{"pitch:  -2\nS 1\n",
                "line 1, column 9: bad header value '-2' for 'pitch' (a number of at least 1)"},
        BadFile{"pitch: inf\nS 1\n",
                "line 1, column 8: bad header value 'inf' for 'pitch' (a number of at least 1)"},
        // Below one unit the game and the solver part ways (0.8 is lost, 0.5 never ends): refused.
        BadFile{"pitch: 0.8\nS 1 1\n",
                "line 1, column 8: bad header value '0.8' for 'pitch' (a number of at least 1)"},
        BadFile{"pitch: 0.1\nS 1 1\n",
                "line 1, column 8: bad header value '0.1' for 'pitch' (a number of at least 1)"},
        // A level won before the first swipe is no level.
        BadFile{"S\n", "line 1, column 1: only 1 breakable block; a level needs 2"},
        BadFile{"# hard walls only\nX S X\n. X .\n",
                "line 2, column 1: only 1 breakable block; a level needs 2"},
        BadFile{"pitch: 1.5m\nS 1\n",
                "line 1, column 8: bad header value '1.5m' for 'pitch' (a number of at least 1)"},
        BadFile{"name:\nS 1\n", "line 1, column 6: bad header value: 'name' is empty"},
        BadFile{"name: a\nhint: x\n  name: b\nS 1\n", "line 3, column 3: duplicate header key 'name'"},
        BadFile{"S 1\nhint: swipe-right\n",
                "line 2, column 1: header line 'hint' after the first grid row"}));

TEST(LevelGridParse, RejectsOversizedGrids) {
    std::string wide = "S";
    // S and 64 more cells make 65, one over the limit. Cell n starts at column 2n - 1, so the
    // first one too many is at 129.
    for (int i = 1; i <= LevelGrid::MAX_SIDE; ++i) wide += " 1";
    Platform::LogCapture log;
    EXPECT_FALSE(ParseLevelText(wide, "wide.level").has_value());
    EXPECT_TRUE(log.HasError("line 1, column 129: row has more than 64 cells")) << log.Errors().at(0);

    std::string tall = "S\n";
    for (int i = 1; i <= LevelGrid::MAX_SIDE; ++i) tall += "1\n";
    // Without this the error from the wide grid would still be in the log for the next check.
    log.Clear();
    EXPECT_FALSE(ParseLevelText(tall, "tall.level").has_value());
    EXPECT_TRUE(log.HasError("line 65, column 1: grid has more than 64 rows"));
}

// The control byte comes out as '?' and the long cell is cut and marked with dots, so a broken
// file cannot fill the log or spoil its lines.
TEST(LevelGridParse, QuotesGarbageSafely) {
    Platform::LogCapture log;
    const std::string garbage = "S \x01" + std::string(40, 'z') + "\n";
    EXPECT_FALSE(ParseLevelText(garbage, "g.level").has_value());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("unknown cell '?zzzzzzzzzzzzzzzzzzzzzzz...'"), std::string::npos)
        << log.Errors()[0];
}

TEST(LevelGridLoad, ReadsFileAndNamesMissingOne) {
    // The process id keeps parallel runs out of each other's folder, which matters because the
    // whole folder is removed at the end.
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantrel_levels_grid_test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "tiny.level").string();
    {
        // The inner block ends the stream's life, so the text is flushed and the file closed
        // before LoadLevelFile opens it.
        std::ofstream out(path);
        out << "name: Tiny\nS 1\n";
    }
    const auto grid = LoadLevelFile(path);
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->name, "Tiny");

    Platform::LogCapture log;
    const auto missing = (dir / "missing.level").string();
    EXPECT_FALSE(LoadLevelFile(missing).has_value());
    ASSERT_EQ(log.Errors().size(), 1u);
    // The message has to quote the full path, so that the reader can tell which file was looked
    // for.
    EXPECT_NE(log.Errors()[0].find("'" + missing + "'"), std::string::npos);

    log.Clear();
    // Opening a folder can succeed on some systems and fail only on reading, so this case is
    // checked apart from the missing file.
    EXPECT_FALSE(LoadLevelFile(dir.string()).has_value());  // a folder is not a level
    EXPECT_EQ(log.Errors().size(), 1u);
    std::filesystem::remove_all(dir);
}

}  // namespace
