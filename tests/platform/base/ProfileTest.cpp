/*
 * Checks reading and writing of INI files through the profile functions, and that ProfileIndex
 * gives the same answers from one read of a file. Most tests write a file into the sandbox's work
 * folder, call the functions with a bare file name and compare the text, the returned count or the
 * bytes left on disk. Text is passed as UTF-8 or as wide characters, and file names and keys match
 * without regard to case. Parsed files are kept between reads, so some tests change a file between
 * two calls to see that the answer follows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Profile.h"
#include "platform/base/ProfileIndex.h"
#include "tests/support/Sandbox.h"

using namespace plat;
using velmora::test::ReadWholeFile;
using velmora::test::WriteSandboxFile;

namespace {
// The lines stand for separate reading rules: blanks around names and values, paired and unpaired
// quotes, a commented key, an empty value, a second '=', a repeated key and a repeated section.
// The tables below hold exact lengths taken from this text, such as 28 for BaseUrl, so a change
// here needs a change there.
const char* const kIni =
    "; launcher settings\r\n"
    "top=outside any section\r\n"
    "[Update]\r\n"
    "  BaseUrl  =  http://127.0.0.1:8080/patch/   \r\n"
    "Quoted=\"  spaced value  \"\r\n"
    "Single='x'\r\n"
    "HalfQuoted=\"open\r\n"
    ";Commented=yes\r\n"
    "Empty=\r\n"
    "Number= 42 apples\r\n"
    "Negative=-5\r\n"
    "Text=abc\r\n"
    "Equals=a=b\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "Chinese=\xE5\xBE\xAE\xE8\xBD\xAF\r\n"
    "[ Launcher ]\r\n"
    "Repaire=1\r\n"
    "[update]\r\n"
    "Later=ignored, the first section of a name is used\r\n";
}  // namespace

TEST(Profile, ReadRules) {
    WriteSandboxFile("work/launcher.ini", kIni);
    struct Case {
        const char* section;
        const char* key;
        const char* defaultValue;
        uint32_t size;
        const char* expected;
        uint32_t expectedCount;
    };
    // The count is the number of bytes copied, without the NUL. Quoted loses one pair of quotes
    // but keeps the blanks inside: 2 + 12 + 2 gives 16. Keys before the first header belong to no
    // section, so an empty section name does not find "top". An empty value counts as found and
    // does not give way to the default.
    const Case cases[] = {
        {"update", "baseurl", "", 256, "http://127.0.0.1:8080/patch/", 28},
        {"UPDATE", "Quoted", "", 256, "  spaced value  ", 16},
        {"Update", "Single", "", 256, "x", 1},
        {"Update", "HalfQuoted", "", 256, "\"open", 5},
        {"Update", "Commented", "def", 256, "def", 3},
        {"Update", ";Commented", "def", 256, "def", 3},
        {"Update", "Empty", "def", 256, "", 0},
        {"Update", "Equals", "", 256, "a=b", 3},
        {"Update", "DUP", "", 256, "first", 5},
        {"Update", "Later", "none", 256, "none", 4},
        {"Update", "Chinese", "", 256, "\xE5\xBE\xAE\xE8\xBD\xAF", 6},
        {"Launcher", "repaire", "0", 256, "1", 1},
        {"Missing", "Key", "fallback  ", 256, "fallback", 8},  // a default loses its trailing blanks
        {"Update", "Missing", nullptr, 256, "", 0},
        {"", "top", "def", 256, "def", 3},
        // The cut: size - 1 characters and a NUL.
        {"update", "baseurl", "", 5, "http", 4},
        {"update", "baseurl", "", 1, "", 0},
        {"Missing", "Key", "fallback", 4, "fal", 3},
    };
    for (const Case& c : cases) {
        // One byte longer than the largest size in the table. Filled with 'X', the byte at index
        // size tells whether the call wrote past the room it was given.
        char buffer[257];
        memset(buffer, 'X', sizeof buffer);
        // The file was written as launcher.ini, so this spelling also checks that the name is
        // found without regard to case.
        uint32_t count =
            GetPrivateProfileString(c.section, c.key, c.defaultValue, buffer, c.size, "LAUNCHER.INI");
        EXPECT_EQ(count, c.expectedCount) << c.section << "/" << c.key << " size " << c.size;
        EXPECT_STREQ(buffer, c.expected) << c.section << "/" << c.key << " size " << c.size;
        EXPECT_EQ(buffer[c.size], 'X') << "wrote past the buffer: " << c.key;
    }
    // With a size of 0 there is no room even for the NUL, so the buffer must stay as it is.
    char untouched[4] = "abc";
    EXPECT_EQ(GetPrivateProfileString("update", "baseurl", "", untouched, 0, "launcher.ini"), 0u);
    EXPECT_STREQ(untouched, "abc");
}

TEST(Profile, NumbersNameListsAndMissingFiles) {
    WriteSandboxFile("work/launcher.ini", kIni);
    struct IntCase {
        const char* key;
        int32_t defaultValue;
        uint32_t expected;
    };
    // The number ends at the first character that is not a digit, so "42 apples" gives 42. Text
    // without a number gives 0 and not the default; an empty or missing value gives the default.
    // The result is unsigned: -5 comes back as 4294967291.
    const IntCase ints[] = {
        {"Number", 7, 42}, {"Negative", 7, static_cast<uint32_t>(-5)}, {"Text", 7, 0},
        {"Empty", 7, 7},   {"Missing", -1, static_cast<uint32_t>(-1)},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(GetPrivateProfileInt("Update", c.key, c.defaultValue, "launcher.ini"), c.expected) << c.key;
    EXPECT_EQ(GetPrivateProfileInt("Update", "Number", 3, "absent.ini"), 3u);

    // A null section lists the sections, a null key the keys, each followed by a NUL, then one more.
    char list[64];
    uint32_t count = GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, "launcher.ini");
    // The count leaves out the final NUL: 7 + 9 + 7 gives 23, and count + 1 compares all 24 bytes.
    // Both Update and update are listed, although lookups by name use only the first of them.
    EXPECT_EQ(std::string(list, count + 1), std::string("Update\0Launcher\0update\0", 24));
    count = GetPrivateProfileString("Launcher", nullptr, "", list, sizeof list, "launcher.ini");
    EXPECT_EQ(std::string(list, count + 1), std::string("Repaire\0", 9));
    // A list that does not fit is cut and ends with two NULs; the count is size - 2.
    count = GetPrivateProfileString(nullptr, nullptr, "", list, 10, "launcher.ini");
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(std::string(list, 10), std::string("Update\0L\0\0", 10));

    char buffer[16];
    // A missing folder is treated like a missing file when reading: the default is returned, here
    // 4 characters.
    EXPECT_EQ(GetPrivateProfileString("a", "b", "dflt", buffer, sizeof buffer, "missing\\folder\\x.ini"), 4u);
    EXPECT_STREQ(buffer, "dflt");
}

TEST(Profile, WidePathsCutInWideCharacters) {
    // The bytes of the file name are the UTF-8 form of the wide name used below, so the wide
    // functions must convert the path as well as the text.
    WriteSandboxFile("work/\xE9\x85\x8D\xE7\xBD\xAE.ini",
                     "[S]\nName=\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91\n");
    wchar_t buffer[8];
    EXPECT_EQ(GetPrivateProfileString(L"s", L"name", L"", buffer, 8, L"\u914D\u7F6E.ini"), 4u);
    EXPECT_EQ(std::wstring(buffer), L"\u5FAE\u8F6F\u96C5\u9ED1");
    // Size and count are in wide characters, not bytes: room for 3 holds 2 characters and the NUL,
    // although each of them takes 3 bytes in the file.
    EXPECT_EQ(GetPrivateProfileString(L"s", L"name", L"", buffer, 3, L"\u914D\u7F6E.ini"), 2u);
    EXPECT_EQ(std::wstring(buffer), L"\u5FAE\u8F6F");
    EXPECT_TRUE(WritePrivateProfileString(L"S", L"Count", L"12", L"\u914D\u7F6E.ini"));
    EXPECT_EQ(GetPrivateProfileInt(L"s", L"count", 0, L"\u914D\u7F6E.ini"), 12u);
}

TEST(Profile, WritesKeepTheRestOfTheFile) {
    WriteSandboxFile("work/GameInfo.ini",
                     "; header\r\n[Game]\r\nVersion=1.0.0\r\nName=Velmora\r\n\r\n[Other]\r\nA=1\r\n");
    // A replaced line stays in its place but takes the caller's spelling of the key, while the
    // section header keeps its own. The new key goes after the last key of its section, before the
    // blank line. A null value removes the key and leaves the empty [Other] header; an unknown
    // section is added at the end.
    EXPECT_TRUE(WritePrivateProfileString("GAME", "version", "1.0.1", "gameinfo.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Game", "New", "x", "GameInfo.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Other", "A", nullptr, "GameInfo.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Added", "K", "v", "GameInfo.ini"));
    EXPECT_EQ(
        ReadWholeFile("GameInfo.ini"),
        "; header\r\n[Game]\r\nversion=1.0.1\r\nName=Velmora\r\nNew=x\r\n\r\n[Other]\r\n[Added]\r\nK=v\r\n");
    // A null key removes the whole section, including the blank line that closed it.
    EXPECT_TRUE(WritePrivateProfileString("Game", nullptr, nullptr, "GameInfo.ini"));
    EXPECT_EQ(ReadWholeFile("GameInfo.ini"), "; header\r\n[Other]\r\n[Added]\r\nK=v\r\n");

    // A new file, and the refusals.
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", "new.ini"));
    EXPECT_EQ(ReadWholeFile("new.ini"), "[s]\r\nk=v\r\n");
    // The refused write must leave the old bytes in place, which is checked after the error code.
    ASSERT_TRUE(SetFileAttributes("new.ini", kAttributeReadOnly));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "w", "new.ini"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_EQ(ReadWholeFile("new.ini"), "[s]\r\nk=v\r\n");
    // Writing creates a missing file but not a missing folder.
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "missing\\folder\\x.ini"));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

TEST(Profile, MalformedFilesGiveDefaultsAndConcurrentWritersLoseNothing) {
    // The length is given because the text holds a NUL, where a plain literal would end. It opens
    // with the UTF-16 byte order mark, though what follows is not well-formed text in that
    // encoding.
    std::string garbage("\xFF\xFE\x00[\x01=\n[S\nk=v\r\n\x80\x81=\xC0\n", 20);
    garbage += std::string(100000, 'x') + "=long\n[S]\nk=found\n";
    WriteSandboxFile("work/garbage.ini", garbage);
    char buffer[16];
    GetPrivateProfileString("S", "k", "d", buffer, sizeof buffer, "garbage.ini");  // must not crash
    WriteSandboxFile("work/binary.ini", std::string("\x00\x01\x02[S]\x00k=v\n", 12));
    // The file has no section of this name, so the default must come back in spite of the control
    // bytes and NULs.
    EXPECT_EQ(GetPrivateProfileString("none", "k", "d", buffer, sizeof buffer, "binary.ini"), 1u);
    EXPECT_STREQ(buffer, "d");

    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            // Each write changes the same file but adds a key of its own. If two writers started
            // from the same old content, one key would vanish and the total would fall below 4 *
            // 25 = 100.
            for (int i = 0; i < 25; ++i) {
                std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                WritePrivateProfileString("shared", key.c_str(), "1", "shared.ini");
            }
        });
    for (auto& w : writers)
        w.join();
    char keys[8192];
    uint32_t count = GetPrivateProfileString("shared", nullptr, "", keys, sizeof keys, "shared.ini");
    // Each name in the list is followed by one NUL and the count leaves out the closing one, so
    // the NULs within count equal the number of keys. At no more than 6 bytes a key, the list fits
    // easily.
    size_t names = 0;
    for (uint32_t i = 0; i < count; ++i)
        names += keys[i] == '\0';
    EXPECT_EQ(names, 100u);
}

TEST(Profile, ByteOrderMarksAreReadAndKept) {
    // Little-endian UTF-16 with its mark, 24 bytes. The literal is split because the F after \x5F
    // would be read as part of the hex escape. The value is one character of 3 UTF-8 bytes and an
    // F, hence the count of 4 below.
    const std::string utf16 = std::string(
        "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\x2E\x5F"
        "F\0\r\0\n\0",
        24);
    WriteSandboxFile("work/wide.ini", utf16);
    WriteSandboxFile("work/bom.ini", "\xEF\xBB\xBF[S]\nk=v\n");
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, sizeof buffer, "wide.ini"), 4u);
    EXPECT_STREQ(buffer,
                 "\xE5\xBC\xAE"
                 "F");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, sizeof buffer, "bom.ini"), 1u);
    EXPECT_STREQ(buffer, "v");

    // The added line is written in the file's own encoding, 5 characters in 10 bytes, and the mark
    // at the start stays.
    ASSERT_TRUE(WritePrivateProfileString("S", "n", "1", "wide.ini"));
    EXPECT_EQ(ReadWholeFile("wide.ini"), utf16 + std::string("n\0=\0"
                                                             "1\0\r\0\n\0",
                                                             10));
    // This file ends its lines with a bare \n, and the added line does the same instead of using
    // \r\n.
    ASSERT_TRUE(WritePrivateProfileString("S", "n", "1", "bom.ini"));
    EXPECT_EQ(ReadWholeFile("bom.ini"), "\xEF\xBB\xBF[S]\nk=v\nn=1\n");
}

// Reads are served from the last parsed file while it is unchanged; a file rewritten behind the
// layer's back, even to the same size, must be read anew.
TEST(Profile, AFileRewrittenOutsideTheLayerIsReadAnew) {
    WriteSandboxFile("work/big.ini", "[s]\nk=aaaa\n");
    char value[16] = {};
    // This first read puts the parsed file in memory; without it the rewrite below would test
    // nothing.
    ASSERT_EQ(GetPrivateProfileString("s", "k", "", value, sizeof value, "big.ini"), 4u);
    EXPECT_STREQ(value, "aaaa");
    WriteSandboxFile("work/big.ini", "[s]\nk=bbbb\n");
    GetPrivateProfileString("s", "k", "", value, sizeof value, "big.ini");
    EXPECT_STREQ(value, "bbbb");
    // A write through the layer must show in the next read as well, here with the names in another
    // case.
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "cccc", "big.ini"));
    GetPrivateProfileString("S", "K", "", value, sizeof value, "big.ini");
    EXPECT_STREQ(value, "cccc");
}

TEST(Profile, ThousandsOfKeysAreFoundByIndexWithTheFirstSectionWinning) {
    std::string text = "[files]\n";
    for (int i = 0; i < 20000; ++i)
        text += "File" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
    // A second section of the same name in another case. Its File1 must stay hidden behind the one
    // in the first section.
    text += "[FILES]\nFile1=second\n";
    WriteSandboxFile("work/list.ini", text);
    char value[32] = {};
    // Steps of 997 sample 21 keys from the start to near the end of the list. File1 is not among
    // them, so it is looked up separately below.
    for (int i = 0; i < 20000; i += 997) {
        GetPrivateProfileString("files", ("file" + std::to_string(i)).c_str(), "", value, sizeof value,
                                "list.ini");
        EXPECT_EQ(std::string(value), "v" + std::to_string(i));
    }
    GetPrivateProfileString("Files", "File1", "", value, sizeof value, "list.ini");
    EXPECT_STREQ(value, "v1");
}

// Holds no expected values of its own: each combination of file, section and key is asked of both
// the index and the profile functions, and the answers must agree. A change to the reading rules
// therefore has to reach both.
TEST(ProfileIndex, AnswersEveryLookupAsTheProfileFunctionsDo) {
    const std::string files[] = {
        "[Packages]\r\nPackageNum = 3\r\nPackage0=a.zip,1,10,M\r\n ; note\r\npackage0=second\r\n"
        "[packages]\r\nPackage1=from the repeated section\r\n[ Other ]\r\nq = \"quoted \" \r\nbare\r\n"
        "empty=\r\nnum=-12x\r\n",
        "lost=before any section\n[S]\nk='single'\nk2=\"only one\nlong=" + std::string(400, 'v') + "\n",
        "\xEF\xBB\xBF[Bom]\nk=v\n",
        std::string("\xFF\xFE[\0W\0]\0\n\0k\0=\0\xE9\0\n\0", 18),
        "",
        // Names that trim to nothing, as a hostile server may send them.
        "[\n\v\n=no name\n[ \t]\n =x\n = \n[]\nk=v\n",
    };
    // Padded and empty names are included because both sides must treat blanks in a requested name
    // alike.
    const char* sections[] = {"Packages", "PACKAGES", "Other", "S", "Bom", "W", "missing", " Other ", ""};
    const char* keys[] = {"PackageNum", "package0", "Package1", "q", "bare", "empty", "num", "k",
                          "k2",         "long",     "lost",     "K", "none", " k ",   ""};
    for (const std::string& text : files) {
        WriteSandboxFile("work/index.ini", text);
        const ProfileIndex index = ProfileIndex::Read("index.ini");
        for (const char* section : sections) {
            for (const char* key : keys) {
                SCOPED_TRACE(std::string(section) + " / " + key);
                // The index is given the same size as this buffer, so both sides cut the value of
                // 400 characters to 259.
                char expected[260] = {};
                GetPrivateProfileString(section, key, "fallback  ", expected, sizeof expected, "index.ini");
                EXPECT_EQ(index.Text(section, key, "fallback  ", sizeof expected), expected);
                EXPECT_EQ(index.Int(section, key, 7), GetPrivateProfileInt(section, key, 7, "index.ini"));
            }
        }
        std::vector<std::string> names;
        std::vector<char> list(4096);
        GetPrivateProfileString(nullptr, nullptr, "", list.data(), static_cast<uint32_t>(list.size()),
                                "index.ini");
        // Walks the list name by name; each is followed by a NUL, and an empty name marks the end.
        for (const char* name = list.data(); *name != '\0'; name += std::strlen(name) + 1) {
            names.emplace_back(name);
        }
        // A list of names ends at an empty one: the list compares up to the index's first.
        std::vector<std::string> indexed = index.SectionNames();
        // If the index has no empty name, find returns end() and nothing is erased.
        indexed.erase(std::find(indexed.begin(), indexed.end(), std::string()), indexed.end());
        EXPECT_EQ(indexed, names);
    }
    // A missing file gives an index that finds nothing, and Value tells "not there" apart from an
    // empty text.
    EXPECT_EQ(ProfileIndex::Read("no such file.ini").Value("S", "k"), std::nullopt);
}
