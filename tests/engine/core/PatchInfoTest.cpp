// The patch and install description reader: versions, package and file lines, failures, bounds.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/PatchInfo.h"
#include "tests/fixtures/crypt/CryptWriter.h"
#include "tests/support/Sandbox.h"

namespace {

using velmora::test::MakeCryptContainer;
using velmora::test::ReadWholeFile;
using velmora::test::WriteSandboxFile;

// These tests write patch descriptions to the sandbox and read them with KoPatchInfo, either whole
// or as a bare package list. A [Packages] section declares how many packages there are, and a
// section per package lists its files, so the tests vary the declared counts against the lines
// really present. They also cover enciphered input, which the reader replaces on disk with its
// plain text, as well as unreadable files and limits on length and count. Each read uses a
// KoPatchInfo with no earlier successful load.
const char* const kMd5 = "900150983CD24FB0D6963F7D28E17F72";

// The rest starts on a new line after the versions, so it must open with its own section header or
// its items would fall into [PatchVersion].
std::string Description(const std::string& rest) {
    return "[PatchVersion]\nVersionOld=1.0\nVersionNew=1.1\n" + rest;
}

TEST(PatchInfoTest, ReadsPackagesAndTheirFiles) {
    // A package line holds name, file count, size and MD5. A file line holds path, operation,
    // number, MD5 and old MD5, where the trailing fields may be absent.
    const std::string text = Description(
        "[Packages]\nPackageNum=3\n"
        "Package0=a.zip,2,1234," +
        std::string(kMd5) +
        "\n"
        "Package1=b.zip,,2,1234\n"
        "Package2=c.zip\n"
        "[Package0]\nFile0=data\\a.bin,1,7," +
        kMd5 +
        "\nFile1=data\\b.bin,2,0\nFile2=not.read,3,0\n"
        "[Package1]\nFile0=gone.bin,3,0\nFile1=x,2,5,NEW,OLD\n"
        "[Package2]\nFile0=never.bin,1,0\n");
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {{"plain", text}, {"enciphered", MakeCryptContainer(text)}};
    // Both rows must give the same records, which shows that the cipher has no influence on what
    // is parsed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = WriteSandboxFile("work/patchinfo_1.0_1.1.ini", c.content);
        for (int pass = 0; pass < 2; ++pass) {  // the second read passes the now plain file
            KoPatchInfo info;
            ASSERT_EQ(info.InputPatchInfoFile("patchinfo_1.0_1.1.ini"), 0);
            EXPECT_EQ(info.m_versionOld, "1.0");
            EXPECT_EQ(info.m_versionNew, "1.1");
            const auto packages = info.GetPackages();
            ASSERT_EQ(packages.size(), 3u);
            EXPECT_EQ(packages[0].name, "a.zip");
            EXPECT_EQ(packages[0].fileCount, 2);
            EXPECT_EQ(packages[0].size, 1234);
            EXPECT_EQ(packages[0].md5, kMd5);
            // Package0 declares two files, so the File2 line in its section is not read even
            // though it is well formed.
            ASSERT_EQ(packages[0].files.size(), 2u);
            EXPECT_EQ(packages[0].files[0].path, "data\\a.bin");
            EXPECT_EQ(packages[0].files[0].op, PATCH_FILE_NEW);
            EXPECT_EQ(packages[0].files[0].number, 7);
            EXPECT_EQ(packages[0].files[0].m_md5Check, kMd5);
            EXPECT_EQ(packages[0].files[1].op, PATCH_FILE_UPDATE);
            EXPECT_EQ(packages[0].files[1].m_md5Check, "");
            EXPECT_EQ(packages[0].files[1].md5Old, "");
            // The empty piece is dropped, so the pieces shift left.
            EXPECT_EQ(packages[1].fileCount, 2);
            // "b.zip,,2,1234" becomes b.zip, 2, 1234: the count is 2, the size 1234, and nothing
            // is left for the MD5.
            EXPECT_EQ(packages[1].size, 1234);
            EXPECT_EQ(packages[1].md5, "");
            ASSERT_EQ(packages[1].files.size(), 2u);
            EXPECT_EQ(packages[1].files[0].op, PATCH_FILE_DELETE);
            EXPECT_EQ(packages[1].files[1].md5Old, "OLD");
            // "c.zip" alone declares no count, which reads as 0, so the File0 line below
            // [Package2] yields no record.
            EXPECT_EQ(packages[2].fileCount, 0);
            EXPECT_TRUE(packages[2].files.empty());
        }
        // For the enciphered row this shows that reading rewrote the file in place as plain text.
        // Callers must expect the input file to change.
        EXPECT_EQ(ReadWholeFile(path), text);
    }
}

// Package0 has no line but keeps index 0 as an empty record. Closing the gap would pair b.zip with
// the files of the wrong section.
TEST(PatchInfoTest, MissingPackageLinesStillTakeTheirPlace) {
    WriteSandboxFile("work/p.ini",
                     Description("[Packages]\nPackageNum=2\nPackage1=b.zip,1\n[Package1]\nFile0=f,1,0\n"));
    KoPatchInfo info;
    ASSERT_EQ(info.InputPatchInfoFile("p.ini"), 0);
    ASSERT_EQ(info.m_packages.size(), 2u);
    EXPECT_EQ(info.m_packages[0].name, "");
    EXPECT_EQ(info.m_packages[0].fileCount, 0);
    EXPECT_EQ(info.m_packages[1].name, "b.zip");
    ASSERT_EQ(info.m_packages[1].files.size(), 1u);
    EXPECT_EQ(info.m_packages[1].files[0].path, "f");
}

TEST(PatchInfoTest, NoPackagesAndPackageListReadsNoFiles) {
    // A missing [Packages] section, a count of 0 and a negative count all load with success and
    // give no packages, even where a Package0 line exists.
    struct Case {
        const char* rest;
    } cases[] = {{""}, {"[Packages]\nPackageNum=0\n"}, {"[Packages]\nPackageNum=-4\nPackage0=a.zip\n"}};
    for (const Case& c : cases) {
        WriteSandboxFile("work/p.ini", Description(c.rest));
        KoPatchInfo info;
        EXPECT_EQ(info.InputPatchInfoFile("p.ini"), 0);
        EXPECT_EQ(info.m_versionNew, "1.1");
        EXPECT_TRUE(info.m_packages.empty()) << c.rest;
    }
    // The list has no version section and is still accepted. Its package declares three files and
    // has a section with one, but InputPackageList leaves the files empty.
    WriteSandboxFile("work/intallinfo_1.1.ini",
                     "[Packages]\nPackageNum=1\nPackage0=full.zip,3,10,M\n[Package0]\nFile0=f,1,0\n");
    KoPatchInfo list;
    EXPECT_EQ(list.InputPackageList("intallinfo_1.1.ini"), 0);
    ASSERT_EQ(list.m_packages.size(), 1u);
    EXPECT_EQ(list.m_packages[0].name, "full.zip");
    EXPECT_TRUE(list.m_packages[0].files.empty());
}

TEST(PatchInfoTest, UnreadableDescriptionsAreFailures) {
    KoPatchInfo empty;
    EXPECT_EQ(empty.InputPatchInfoFile(""), KoPatchInfo::kEmptyPath);
    EXPECT_EQ(empty.InputPackageList(""), KoPatchInfo::kEmptyPath);

    KoPatchInfo missing;
    EXPECT_EQ(missing.InputPatchInfoFile("missing.ini"), KoPatchInfo::kUnreadable);
    EXPECT_EQ(missing.InputPackageList("missing.ini"), KoPatchInfo::kUnreadable);
    // This must come before the corrupt container is read, since that read does write to the log.
    EXPECT_EQ(ReadWholeFile("Launch.log"), "");  // readers log nothing of their own

    const std::string corrupt =
        MakeCryptContainer(Description("[Packages]\nPackageNum=1\n"), std::string("BADBADBA"));
    const auto path = WriteSandboxFile("work/corrupt.ini", corrupt);
    KoPatchInfo info;
    EXPECT_EQ(info.InputPatchInfoFile("corrupt.ini"), KoPatchInfo::kUnreadable);
    // A refused container leaves the object without versions or packages, so no half-read
    // description can be taken for a real one.
    EXPECT_TRUE(info.m_versionOld.empty());
    EXPECT_TRUE(info.m_packages.empty());
    // A good container is replaced by its plain text, but a refused one must keep its bytes.
    EXPECT_EQ(ReadWholeFile(path), corrupt);
    EXPECT_NE(ReadWholeFile("Launch.log").find("memcmp Error"), std::string::npos);
}

TEST(PatchInfoTest, LongValuesAreCutAndAbsurdCountsBounded) {
    const std::string longName(600, 'n');
    WriteSandboxFile("work/p.ini",
                     Description("[Packages]\nPackageNum=2147483647\nPackage0=" + longName +
                                 "\nPackage1=b.zip,2147483647\n[Package1]\nFile00=x,1\nfile1x=y,1\n"));
    const auto start = std::chrono::steady_clock::now();
    KoPatchInfo info;
    EXPECT_EQ(info.InputPatchInfoFile("p.ini"), 0);
    // The limit is generous and is there to catch a loop that follows the declared 2147483647
    // instead of the bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    ASSERT_EQ(info.m_packages.size(), static_cast<size_t>(KoPatchInfo::kMaxPackages));
    // The 600-character name is cut to 519 characters and the load still succeeds.
    EXPECT_EQ(info.m_packages[0].name, std::string(519, 'n'));
    // fileCount keeps the declared number while the list stops at kMaxFileLines, so fileCount must
    // not serve as the limit when walking files.
    EXPECT_EQ(info.m_packages[1].fileCount, 2147483647);
    // Below the bound every declared line is a record, the absent ones empty.
    ASSERT_EQ(info.m_packages[1].files.size(), static_cast<size_t>(KoPatchInfo::kMaxFileLines));
    EXPECT_EQ(info.m_packages[1].files.back().path, "");
    // Packages from index 2 on have no line, hence no file count, and so get no file records that
    // would multiply the work.
    for (size_t k = 2; k < info.m_packages.size(); ++k) {
        EXPECT_TRUE(info.m_packages[k].files.empty());
    }
}

// The packages of a plain description made of the two versions and `rest`.
std::vector<PatchPackageRecord> ReadPackages(const std::string& rest) {
    // Each call overwrites the same file, and the records come back by value, so they outlive the
    // local reader.
    WriteSandboxFile("work/p.ini", Description(rest));
    KoPatchInfo info;
    EXPECT_EQ(info.InputPatchInfoFile("p.ini"), 0);
    return info.GetPackages();
}

TEST(PatchInfoTest, MissingFileLinesGiveEmptyRecordsUpToTheDeclaredCount) {
    const std::vector<PatchPackageRecord> packages = ReadPackages(
        "[Packages]\nPackageNum=1\nPackage0=a.zip,4,10,M\n[Package0]\nFile0=a.bin,1,0,X\nFile2=c.bin,3,0\n");
    ASSERT_EQ(packages.size(), 1u);
    const std::vector<PatchFileRecord>& files = packages[0].files;
    // Four files are declared but just File0 and File2 exist. The gaps at 1 and 3 become records
    // with an empty path and operation 0, which keeps c.bin at index 2.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].path, "a.bin");
    EXPECT_EQ(files[1].path, "");
    EXPECT_EQ(files[1].op, 0);
    EXPECT_EQ(files[2].path, "c.bin");
    EXPECT_EQ(files[3].path, "");
    EXPECT_EQ(files[3].op, 0);
}

TEST(PatchInfoTest, PackageSizesPastTwoGibibytesKeepTheirValue) {
    // 3000000000 is above the 32-bit signed maximum of 2147483647. 17179869184 is 2 to the power
    // of 34, whose low 32 bits are zero, so a cut value would show up as 0.
    const std::vector<PatchPackageRecord> packages = ReadPackages(
        "[Packages]\nPackageNum=2\nPackage0=a.zip,0,3000000000,M\nPackage1=b.zip,0,17179869184,M\n");
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0].size, int64_t{3000000000});
    EXPECT_EQ(packages[1].size, int64_t{17179869184});
}

}  // namespace
