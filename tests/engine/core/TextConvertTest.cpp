// The log line and the text conversions of the download addresses and progress texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "engine/core/TextConvert.h"
#include "platform/base/Clock.h"
#include "tests/support/Sandbox.h"

namespace {

using velmora::test::ReadWholeFile;
using velmora::test::SandboxDir;
using velmora::test::WriteSandboxFile;

// These tests cover the log writer, conversions between text encodings, number and size texts, and
// a helper that overwrites an existing file. The log tests read Launch.log back from the current
// directory and compare whole lines, so each needs to start without a log. The conversion tests
// are mostly tables of input and expected text. Inputs outside ASCII are spelled as byte escapes,
// so they do not depend on the encoding of the source.
const std::filesystem::path kLog = "Launch.log";

// Builds the expected prefix independently of WriteLog: day 7 at 9:05:03 gives "[07_09:05:03]: ".
std::string Stamp(const plat::LocalTime& time) {
    char stamp[32];
    snprintf(stamp, sizeof(stamp), "[%02d_%02d:%02d:%02d]: ", time.day, time.hour, time.minute, time.second);
    return stamp;
}

TEST(WriteLogTest, StampsTheLineWithDayAndLocalTime) {
    const plat::LocalTime before = plat::GetLocalTime();
    WriteLog("stamped");
    const plat::LocalTime after = plat::GetLocalTime();
    const std::string log = ReadWholeFile(kLog);
    // The clock may move on to the next second between the two readings, so a stamp from either
    // one is accepted.
    EXPECT_TRUE(log == Stamp(before) + "stamped\n" || log == Stamp(after) + "stamped\n") << log;
}

TEST(WriteLogTest, AppendsStampedLinesCutAt1023Characters) {
    WriteLog("first %d", 1);
    WriteLog("%s", std::string(5000, 'x').c_str());
    const std::string log = ReadWholeFile(kLog);
    // The pattern must match the whole log. The 5000 characters are cut to 1023, a count that
    // leaves out the stamp, and the cut line still gets its line feed.
    EXPECT_THAT(log, testing::MatchesRegex("\\[[0-3][0-9]_[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\]: first 1\n"
                                           "\\[[^]]*\\]: x{1023}\n"));
}

TEST(WriteLogTest, ReturnsQuietlyWhenTheLogCannotBeOpened) {
    // Opening a folder for writing fails, so WriteLog has to return without a crash and leave the
    // folder in place.
    std::filesystem::create_directory(kLog);  // a folder in the way of the file
    WriteLog("lost line");
    EXPECT_TRUE(std::filesystem::is_directory(kLog));
}

TEST(TextConvertTest, Utf8AndWideRoundTripAndNullGivesEmpty) {
    const char* text = "a\xE4\xB8\xAD\xF0\x9F\x98\x80";  // a, U+4E2D, U+1F600
    wchar_t* wide = Utf8ToWide(text);
    EXPECT_EQ(std::wstring(wide), std::wstring(L"a\u4E2D\U0001F600"));
    char* back = WideToUtf8(wide);
    EXPECT_STREQ(back, text);
    // Both converters return arrays that the caller owns and must release with delete[].
    delete[] wide;
    delete[] back;

    // Null gives a newly allocated empty string and not a null pointer, so callers can read and
    // delete the result without a check.
    wchar_t* emptyWide = Utf8ToWide(nullptr);
    char* emptyNarrow = WideToUtf8(nullptr);
    EXPECT_EQ(emptyWide[0], L'\0');
    EXPECT_EQ(emptyNarrow[0], '\0');
    delete[] emptyWide;
    delete[] emptyNarrow;
}

TEST(TextConvertTest, GbkToUtf8ConvertsAndRefusesLongInputs) {
    EXPECT_EQ(GbkToUtf8("\xD6\xD0 abc"), "\xE4\xB8\xAD abc");  // U+4E2D
    // One character more than the longest accepted input gives an error text in place of the
    // result, so callers must compare against it.
    EXPECT_EQ(GbkToUtf8(std::string(349524, 'a')), "<ERR_MEMORY>");
    EXPECT_EQ(GbkToUtf8(std::string(349523, 'a')), std::string(349523, 'a'));
    // The explicit length puts a zero byte inside the string, and the conversion stops there and
    // drops "cd".
    EXPECT_EQ(GbkToUtf8(std::string("ab\0cd", 5)), "ab");
}

// Host and port stay as they are. In the path, letters, digits and marks such as / . ? & : @ #
// remain, while - _ ~ = and blanks are encoded. A percent sign becomes %25, so encoding a path
// twice changes it again. GBK bytes are turned into UTF-8 first: D6 D0 gives %E4%B8%AD.
TEST(TextConvertTest, UrlEncodePathKeepsHostAndEncodesThePath) {
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"http://127.0.0.1:8080/a b/c-d.zip", "http://127.0.0.1:8080/a%20b/c%2Dd.zip"},
        {"http://host", "http://host"},
        {"http://h/x.zip?rand=12&y_z~", "http://h/x.zip?rand%3D12&y%5Fz%7E"},
        {"http://h/\xD6\xD0.bin", "http://h/%E4%B8%AD.bin"},
        {"http://h/k\\:@#%+", "http://h/k\\:@#%25%2B"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlEncodePath(c.input), c.expected) << c.input;
    }
    EXPECT_EQ(UrlEncodePath(nullptr), "");
}

TEST(TextConvertTest, BackslashToSlashSkipsDoubleByteTrailBytes) {
    EXPECT_EQ(BackslashToSlash("a\\b\\c"), "a/b/c");
    // The first backslash byte is the second half of a double-byte character and must stay, and
    // the next one is a real separator. Replacing byte by byte would damage the character.
    EXPECT_EQ(BackslashToSlash("\x95\\\\x"), "\x95\\/x");  // 0x955C is one character
    EXPECT_EQ(BackslashToSlash(""), "");
}

// The unit is chosen before rounding: 1073741823 is one byte short of a gibibyte, so it stays in M
// and rounds up to 1024.0M. Values below 1024, negative ones included, are printed as plain
// numbers.
TEST(TextConvertTest, FormatSizeTextPicksTheUnit) {
    struct Case {
        int64_t bytes;
        const char* expected;
    } cases[] = {
        {-5, "-5"},
        {1023, "1023"},
        {1536, "1.5K"},
        {1048576, "1.0M"},
        {1073741823, "1024.0M"},
        {1073741824, "1.0G"},
        {int64_t{1} << 40, "1.0T"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSizeText(c.bytes), c.expected) << c.bytes;
    }
}

// Numbers beyond the int range stop at its ends. The minimum is written as -2147483647 - 1 because
// 2147483648 does not fit an int.
TEST(TextConvertTest, ParseLeadingIntReadsLikeAtoiAndSaturates) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {" 42x", 42},
        {"-7", -7},
        {"+3", 3},
        {"x1", 0},
        {"", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseLeadingInt(c.text), c.expected) << c.text;
    }
}

TEST(WriteBufferToFileTest, WritesOnlyOverAnExistingFile) {
    EXPECT_FALSE(WriteBufferToFile("missing.bin", "abc", 3));
    EXPECT_FALSE(std::filesystem::exists("missing.bin"));

    const auto path = WriteSandboxFile("work/ro.bin", "old content");
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // The read-only file is made writable and replaced. As "new" is shorter than the old content,
    // the check below also shows that no old tail remains.
    EXPECT_TRUE(WriteBufferToFile("ro.bin", "new", 3));
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_NE(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
}

}  // namespace
