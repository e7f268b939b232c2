/*
 * Checks how a plain struct travels to JSON text through ToJson and back through FromJson. A
 * struct takes part by offering a Fields template that hands each member's name and a reference to
 * a visitor. The tests pair a return value with the record's contents and the captured log,
 * because a failed read can still have filled the well-typed members.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/log/Log.h"
#include "platform/storage/JsonRecord.h"

namespace {

using Platform::FromJson;
using Platform::LogCapture;
using Platform::ToJson;

enum class Colour { Red = 0, Green = 1, Blue = 2 };

// Several defaults are not zero, so a member that was skipped can be told from one that was read
// as zero.
struct Record {
    std::int32_t _level = 0;
    bool _allLevelsCleared = false;
    std::string Name = "none";
    float Speed = 1.5f;
    std::uint8_t Small = 7;
    std::int64_t Big = 0;
    Colour Tint = Colour::Red;

    // The references are not const, so one listing can serve both a visitor that reads the members
    // and one that assigns them. The strings are the member names in the JSON text.
    template <class V>
    void Fields(V& v) {
        v("_level", _level);
        v("_allLevelsCleared", _allLevelsCleared);
        v("Name", Name);
        v("Speed", Speed);
        v("Small", Small);
        v("Big", Big);
        v("Tint", Tint);
    }
};

struct Progress {
    std::int32_t _level = 0;
    bool _allLevelsCleared = false;
    template <class V>
    void Fields(V& v) {
        v("_level", _level);
        v("_allLevelsCleared", _allLevelsCleared);
    }
};

TEST(JsonRecord, WritesCompactTextInDeclarationOrder) {
    Progress p;
    EXPECT_EQ(ToJson(p), R"({"_level":0,"_allLevelsCleared":false})");
    p._level = 4;
    p._allLevelsCleared = true;
    EXPECT_EQ(ToJson(p), R"({"_level":4,"_allLevelsCleared":true})");
}

TEST(JsonRecord, RoundTripKeepsEveryFieldType) {
    Record out;
    out._level = -12;
    out._allLevelsCleared = true;
    out.Name = "a \"quoted\" name\n";
    out.Speed = 0.1f;
    out.Small = 255;
    out.Big = 9007199254740993;  // not representable as a double
    out.Tint = Colour::Blue;

    Record in;
    LogCapture log;
    ASSERT_TRUE(FromJson(ToJson(out), in));
    EXPECT_EQ(in._level, -12);
    EXPECT_TRUE(in._allLevelsCleared);
    EXPECT_EQ(in.Name, out.Name);
    // Exact equality on purpose: the text must carry enough digits for 0.1f to come back as the
    // same float.
    EXPECT_EQ(in.Speed, 0.1f);
    EXPECT_EQ(in.Small, 255);
    // A detour through double would give 9007199254740992 here.
    EXPECT_EQ(in.Big, 9007199254740993);
    EXPECT_EQ(in.Tint, Colour::Blue);
    EXPECT_TRUE(log.Errors().empty());
}

TEST(JsonRecord, MissingMembersKeepTheirValuesAndUnknownOnesAreIgnored) {
    Progress p;
    p._allLevelsCleared = true;
    // "_LEVEL" comes last, so a match that ignored case would leave 3 instead of 9.
    EXPECT_TRUE(FromJson(R"({"_level":9,"extra":[1,2],"_LEVEL":3})", p));
    EXPECT_EQ(p._level, 9);
    EXPECT_TRUE(p._allLevelsCleared);
    EXPECT_TRUE(FromJson("{}", p));
    EXPECT_EQ(p._level, 9);
}

TEST(JsonRecord, TextThatIsNoObjectLeavesTheRecordUntouched) {
    // The third text lacks its closing brace. Its member is complete, yet _level must stay 5, so
    // nothing may be stored before the whole text has parsed.
    for (const char* text : {"", "not json", R"({"_level":3)", "[1]", "3", "null"}) {
        Progress p;
        p._level = 5;
        LogCapture log;
        EXPECT_FALSE(FromJson(text, p, "progress save")) << text;
        EXPECT_EQ(p._level, 5) << text;
        ASSERT_EQ(log.Errors().size(), 1u) << text;
        EXPECT_TRUE(log.HasError("progress save"));
    }
}

// Level and Small are the values expected after the read. The test starts from 1 and the default
// 7, so those two numbers mean "left alone".
struct TypeCase {
    const char* Text;
    bool Ok;
    std::int32_t Level;
    std::uint8_t Small;
};

class JsonRecordTypes : public ::testing::TestWithParam<TypeCase> {};

// A member of the wrong type is reported and skipped; the well-typed members are still read.
TEST_P(JsonRecordTypes, WrongTypesAreReportedAndSkipped) {
    Record r;
    r._level = 1;
    LogCapture log;
    EXPECT_EQ(FromJson(GetParam().Text, r), GetParam().Ok);
    EXPECT_EQ(r._level, GetParam().Level);
    EXPECT_EQ(r.Small, GetParam().Small);
    EXPECT_EQ(log.Errors().size(), GetParam().Ok ? 0u : 1u);
}

// 4.0 is a whole number and reads as 4, while 4.5 is refused, not rounded. 2147483648 is one past
// the largest int32 and -2147483648 is exactly the smallest; 256 and -1 lie just outside uint8.
// The last case has three bad members and still reads _level.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRecordTypes,
    ::testing::Values(TypeCase{R"({"_level":"4","Small":3})", false, 1, 3},
                      TypeCase{R"({"_level":true})", false, 1, 7}, TypeCase{R"({"_level":4.5})", false, 1, 7},
                      TypeCase{R"({"_level":4.0})", true, 4, 7},
                      TypeCase{R"({"_level":2147483648})", false, 1, 7},
                      TypeCase{R"({"_level":-2147483648})", true, INT32_MIN, 7},
                      TypeCase{R"({"_level":1e300})", false, 1, 7},
                      TypeCase{R"({"_level":null,"Small":256})", false, 1, 7},
                      TypeCase{R"({"Small":-1})", false, 1, 7},
                      TypeCase{R"({"_level":2,"_allLevelsCleared":0})", false, 2, 7},
                      TypeCase{R"({"Name":5,"Speed":"fast","Tint":"Blue","_level":3})", false, 3, 7}));

TEST(JsonRecord, OneErrorLineNamesEveryBadMember) {
    Record r;
    LogCapture log;
    EXPECT_FALSE(FromJson(R"({"Name":5,"Speed":"fast"})", r, "settings"));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.HasError("\"Name\""));
    EXPECT_TRUE(log.HasError("\"Speed\""));
    EXPECT_TRUE(log.HasError("settings"));
}

}  // namespace
