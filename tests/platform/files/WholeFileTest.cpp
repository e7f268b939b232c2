#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/WholeFile.h"
#include "support/TempDir.h"

namespace {

using Platform::ReadWholeFile;
using Platform::WriteMode;
using Platform::WriteWholeFile;

// Bytes a text reader would mangle (NUL, CR LF, a lone CR, high bytes) and more of them than one
// read of the C stream takes.
std::string Awkward(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>((i * 131 + 7) % 256));
    return bytes + std::string("\0\r\n\r\xff", 5);
}

TEST(WholeFile, WritesAndReadsBackEveryByte) {
    const auto dir = StorageTest::MakeTempDir();
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{16384}, std::size_t{100000}}) {
        SCOPED_TRACE(size);
        const std::string bytes = size == 0 ? std::string() : Awkward(size);
        ASSERT_TRUE(WriteWholeFile(dir / "f", bytes));
        const auto back = ReadWholeFile(dir / "f");
        ASSERT_TRUE(back.has_value());  // an empty file is read as empty, not as missing
        EXPECT_EQ(*back, bytes);
        EXPECT_EQ(back, StorageTest::ReadText(dir / "f"));
    }
}

TEST(WholeFile, ReplacesOrAppends) {
    const auto dir = StorageTest::MakeTempDir();
    ASSERT_TRUE(WriteWholeFile(dir / "f", "a long first text"));
    ASSERT_TRUE(WriteWholeFile(dir / "f", "short"));
    EXPECT_EQ(ReadWholeFile(dir / "f"), "short");
    ASSERT_TRUE(WriteWholeFile(dir / "f", "+more", WriteMode::Append));
    ASSERT_TRUE(WriteWholeFile(dir / "new", "x", WriteMode::Append));
    EXPECT_EQ(ReadWholeFile(dir / "f"), "short+more");
    EXPECT_EQ(ReadWholeFile(dir / "new"), "x");
}

TEST(WholeFile, FailuresAreReportedNotEmpty) {
    const auto dir = StorageTest::MakeTempDir();
    EXPECT_EQ(ReadWholeFile(dir / "missing"), std::nullopt);
    EXPECT_EQ(ReadWholeFile(dir), std::nullopt);  // a folder opens on Linux but cannot be read
    EXPECT_FALSE(WriteWholeFile(dir / "no-such-folder" / "f", "x"));
    EXPECT_FALSE(WriteWholeFile(dir, "x"));
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(WriteWholeFile("/dev/full", Awkward(100)));  // the full disk shows at the flush
    }
}

}  // namespace
