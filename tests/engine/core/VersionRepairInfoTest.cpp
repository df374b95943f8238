// The version file list reader: records, skipped entries, plain and enciphered lists, bounds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/CryptFile.h"
#include "engine/core/VersionRepairInfo.h"
#include "tests/fixtures/crypt/CryptWriter.h"
#include "tests/support/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::MakeCryptContainer;
using velmora::test::ReadWholeFile;
using velmora::test::WriteSandboxFile;

// These tests write version file lists to the sandbox and read them with KoVersionRepairInfo,
// either with their file records or for the version alone. Plain and enciphered lists must give
// the same result, and in both cases the file on disk must keep its bytes. The file at
// GetUnCyptTempPath must be gone after a full read, whether it succeeded or failed. The remaining
// cases cover malformed entries, missing parts and counts far beyond the real lines.
const char* const kMd5 = "900150983CD24FB0D6963F7D28E17F72";

// The blanks around the equals sign are deliberate input: the version must come out as "1.0.2"
// without them.
std::string List(const std::string& fileList) {
    return "[Version]\nVersion = 1.0.2\n[FileList]\n" + fileList;
}

TEST(VersionRepairInfoTest, ReadsRecordsAndSkipsMalformedEntries) {
    // FileCount=13 covers the indexes 0 to 12, so File13 is ignored. Entries need five fields:
    // File1 has four, File2 has six, and File3 has just four left once its empty piece is dropped.
    const std::string text = List(
        "FileCount=13\n"
        "File0=bin\\a.dll," +
        std::string(kMd5) +
        ",2639F4CB,9,1\n"
        "File1=four,fields,only,1\n"
        "File2=six,fields,are,too,many,1\n"
        "File3=a,,b,1,0\n"
        "File4=b.txt, " +
        kMd5 +
        ",00000000, 12,0 # note\n"
        "File5=c.txt,M,C,notanumber,x\n"
        "File10=ten.txt,M,C,10,0\n"
        "File11=huge.pak,M,C,5000000000,0\n"
        "File13=beyond.txt,M,C,1,0\n");
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {{"plain", text}, {"enciphered", MakeCryptContainer(text)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = WriteSandboxFile("work/GameInfo.ini", c.content);
        KoVersionRepairInfo info;
        ASSERT_TRUE(info.InputVerRepairInfoFile("GameInfo.ini"));
        EXPECT_EQ(info.m_strVersion, "1.0.2");
        // Absent and malformed entries leave no gap, so ten.txt follows c.txt directly and a
        // position here is not the File index. The MD5 of b.txt keeps its leading blank although
        // its size " 12" still reads as 12, and "notanumber" reads as 0.
        const std::vector<RepairFileRecord> expected = {
            {"bin\\a.dll", 9, kMd5, "2639F4CB", 1},
            {"b.txt", 12, std::string(" ") + kMd5, "00000000", 0},
            {"c.txt", 0, "M", "C", 0},
            {"ten.txt", 10, "M", "C", 0},
            {"huge.pak", 5000000000, "M", "C", 0},  // sizes past 2 GiB keep their value
        };
        EXPECT_EQ(info.m_vecRecords, expected);
        EXPECT_EQ(ReadWholeFile(path), c.content);  // the list itself never changes
        EXPECT_FALSE(fs::exists(GetUnCyptTempPath()));
    }
}

TEST(VersionRepairInfoTest, MissingSectionsAndListsAndCorruptContainers) {
    WriteSandboxFile("work/versiononly.ini", "[Version]\nVersion=2.0\n");
    KoVersionRepairInfo info;
    // A list without a [FileList] section is still a success with no records, so true does not
    // promise any files.
    EXPECT_TRUE(info.InputVerRepairInfoFile("versiononly.ini"));
    EXPECT_EQ(info.m_strVersion, "2.0");
    EXPECT_TRUE(info.m_vecRecords.empty());

    KoVersionRepairInfo missing;
    EXPECT_FALSE(missing.InputVerRepairInfoFile("missing.ini"));
    // Both entry points must report a missing file, as neither may pass it off as an empty
    // version.
    EXPECT_FALSE(missing.InputVersionOnly("missing.ini"));

    WriteSandboxFile("work/corrupt.ini", MakeCryptContainer(List("FileCount=0\n"), std::string("FFFFFFFF")));
    KoVersionRepairInfo corrupt;
    EXPECT_FALSE(corrupt.InputVerRepairInfoFile("corrupt.ini"));
    // The version must stay empty when the container is refused, so callers cannot mistake it for
    // a usable one.
    EXPECT_TRUE(corrupt.m_strVersion.empty());
    EXPECT_FALSE(fs::exists(GetUnCyptTempPath()));
}

TEST(VersionRepairInfoTest, StopsAtAFailingLineAndBoundsAbsurdCounts) {
    // Parsing ends at the line without an equals sign. File0 stands before it and is kept, File1
    // after it is lost, and the read still returns true.
    WriteSandboxFile("work/broken.ini",
                     List("FileCount=2147483647\nFile0=a,M,C,1,0\nno equals here\nFile1=b,M,C,1,0\n"));
    const auto start = std::chrono::steady_clock::now();
    KoVersionRepairInfo info;
    EXPECT_TRUE(info.InputVerRepairInfoFile("broken.ini"));
    // Guards against a slow walk through all 2147483647 declared entries when just one exists.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ASSERT_EQ(info.m_vecRecords.size(), 1u);
    EXPECT_EQ(info.m_vecRecords[0].path, "a");
}

TEST(VersionRepairInfoTest, InputVersionOnlyReadsTheVersionAlone) {
    struct Case {
        const char* name;
        std::string content;
        const char* version;
    } cases[] = {
        {"plain", List("FileCount=1\nFile0=a,M,C,1,0\n"), "1.0.2"},
        {"enciphered", MakeCryptContainer(List("")), "1.0.2"},
        {"no version", "[Other]\nk=v\n", ""},
        {"long version cut at 259", "[Version]\nVersion=" + std::string(300, '7') + "\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = WriteSandboxFile("work/GameInfo.ini", c.content);
        KoVersionRepairInfo info;
        // A list without a [Version] section also returns true, so callers have to check for an
        // empty version themselves.
        EXPECT_TRUE(info.InputVersionOnly("GameInfo.ini"));
        EXPECT_EQ(info.m_strVersion, c.version ? std::string(c.version) : std::string(259, '7'));
        // The plain row does hold a valid File0 entry, so an empty list shows that the file
        // section was left unread.
        EXPECT_TRUE(info.m_vecRecords.empty());
        EXPECT_EQ(ReadWholeFile(path), c.content);
    }
}

}  // namespace
