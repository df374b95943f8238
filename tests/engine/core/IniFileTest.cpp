// The in-memory INI reader: sections, items, comments, error codes and lookups.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/IniFile.h"
#include "tests/support/Sandbox.h"

namespace {

using velmora::test::WriteSandboxFile;

// These tests write small INI texts to a file, load them with IniFile and compare the return code,
// the error text and what can be looked up afterwards. Most go through one table, in which each
// load case carries its own list of lookups. A lookup gives 0 when the key is found, 8 when the
// section lacks the key and 9 when the section itself is missing. Comment handling, integer
// reading and clearing have tests of their own.
struct Lookup {
    const char* section;
    const char* key;
    int result;
    const char* value;
};

// The lookups are checked after failed loads too, so a case can state what must remain of the text
// before the bad line.
struct LoadCase {
    const char* name;
    const char* text;
    int loadResult;
    const char* lastError;  // nullptr: not checked
    std::vector<Lookup> lookups;
};

TEST(IniFileTest, LoadsAndLooksUp) {
    const LoadCase cases[] = {
        {"items before any header live in the empty section",
         "a = 1\r\n[S]\r\nb=2\r\n",
         IniFile::kOk,
         nullptr,
         {{"", "a", 0, "1"}, {"S", "b", 0, "2"}, {"S", "a", 8, ""}}},
        {"blank header collides with the first section",
         "a=1\n[ ]\nb=2\n",
         IniFile::kSectionExists,
         "section already exist",
         {{"", "a", 0, "1"}, {"", "b", 8, ""}}},
        {"empty brackets", "[]\n", IniFile::kEmptySectionName, "section name is empty", {}},
        {"unclosed header keeps earlier sections",
         "[A]\nk=v\n[B\nx=y\n",
         IniFile::kNoClosingBracket,
         "no matched ] found",
         {{"A", "k", 0, "v"}, {"B", "x", 9, ""}}},
        {"line without equals",
         "[A]\nk=v\njunk\n",
         IniFile::kParseLineFailed,
         "parse line failed:junk",
         {{"A", "k", 0, "v"}}},
        {"duplicate section", "[A]\n[A]\n", IniFile::kSectionExists, "section Aalready exist", {}},
        {"value with equals and right comment",
         "[A]\nk = a=b # note\n",
         IniFile::kOk,
         nullptr,
         {{"A", "k", 0, "a=b"}}},
        {"comment line holding an equals sign",
         "[A]\n# k=v\nx=1\n",
         IniFile::kOk,
         nullptr,
         {{"A", "k", 8, ""}, {"A", "x", 0, "1"}}},
        {"repeated key gives the first",
         "[A]\nk=first\nk=second\n",
         IniFile::kOk,
         nullptr,
         {{"A", "k", 0, "first"}}},
        {"names are case-sensitive",
         "[Sec]\nKey=1\n",
         IniFile::kOk,
         nullptr,
         {{"sec", "Key", 9, ""}, {"Sec", "key", 8, ""}, {"Sec", "Key", 0, "1"}}},
        {"text after the bracket is ignored",
         "[A] tail\nk=\n=v\n",
         IniFile::kOk,
         nullptr,
         {{"A", "k", 0, ""}, {"A", "", 0, "v"}}},
        {"no final line feed", "[A]\nk=v", IniFile::kOk, nullptr, {{"A", "k", 0, "v"}}},
    };
    // Each case overwrites the same file but uses a new IniFile, so no sections carry over from
    // the case before.
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSandboxFile("work/t.ini", c.text);
        IniFile ini;
        // Set before Load so that the prefix is known while the lines are being parsed. Without it
        // "# k=v" could pass for an item.
        ini.SetCommentPrefix("#");
        EXPECT_EQ(ini.Load("t.ini"), c.loadResult);
        if (c.lastError != nullptr) {
            EXPECT_EQ(ini.GetLastErrMsg(), c.lastError);
        }
        // After the unclosed "[B" header, for example, A/k still gives "v" while B gives 9,
        // because parsing stopped before that section was made.
        for (const Lookup& lookup : c.lookups) {
            std::string value;
            std::string comment;
            EXPECT_EQ(ini.GetValue(lookup.section, lookup.key, value, comment), lookup.result)
                << lookup.section << "/" << lookup.key;
            // With code 8 or 9 the value must be empty.
            EXPECT_EQ(value, lookup.value) << lookup.section << "/" << lookup.key;
        }
    }
}

TEST(IniFileTest, KeepsCommentsAboveAndBeside) {
    WriteSandboxFile("work/t.ini", "# top\n\n[A] # head\n# about k\nk = v # beside\n# trailing\n");
    IniFile ini;
    ini.SetCommentPrefix("#");
    ASSERT_EQ(ini.Load("t.ini"), 0);
    // One header gives two sections: the unnamed one, which takes items standing before any
    // header, comes first, so [A] is at index 1.
    ASSERT_EQ(ini.Sections().size(), 2u);
    const IniSection& section = *ini.Sections()[1];
    // A comment above keeps its prefix, its line ends and the blank line after it, while a comment
    // beside loses the prefix and the blanks around it.
    EXPECT_EQ(section.comment, "# top\n\n");
    EXPECT_EQ(section.rightComment, "head");
    ASSERT_EQ(section.items.size(), 1u);
    EXPECT_EQ(section.items[0].comment, "# about k\n");
    EXPECT_EQ(section.items[0].rightComment, "beside");
}

TEST(IniFileTest, GetIntValueReadsTheLeadingNumber) {
    WriteSandboxFile("work/t.ini", "[A]\nn= 12abc\nneg=-3\nword=x\n");
    IniFile ini;
    ASSERT_EQ(ini.Load("t.ini"), 0);
    int value = -1;
    EXPECT_EQ(ini.GetIntValue("A", "n", value), 0);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(ini.GetIntValue("A", "neg", value), 0);
    EXPECT_EQ(value, -3);
    // Text without a leading number still returns 0 for success and gives the value 0, so the code
    // tells just whether the key exists.
    EXPECT_EQ(ini.GetIntValue("A", "word", value), 0);
    EXPECT_EQ(value, 0);
    // Set to -1 again so that the 0 checked below must have been written by the failing call.
    value = -1;
    EXPECT_EQ(ini.GetIntValue("A", "missing", value), 8);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ini.GetLastErrMsg(), "not find the key missing");
}

TEST(IniFileTest, MissingFileFailsAndClearEmpties) {
    IniFile ini;
    EXPECT_EQ(ini.Load("missing.ini"), IniFile::kOpenFailed);
    EXPECT_EQ(ini.GetLastErrMsg(), "openmissing.ini file failed");
    WriteSandboxFile("work/t.ini", "[A]\nk=v\n");
    ASSERT_EQ(ini.Load("t.ini"), 0);
    ini.Clear();
    // Clear also removes the unnamed section, so the list is truly empty and not back at one
    // entry.
    EXPECT_TRUE(ini.Sections().empty());
}

}  // namespace
