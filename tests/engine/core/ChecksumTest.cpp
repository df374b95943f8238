// CRC-32, MD5 and SHA-1 digests in their byte and text forms.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/KoChecksum_CRC.h"
#include "engine/core/KoChecksum_MD5.h"
#include "engine/core/KoChecksum_SHA1.h"
#include "tests/support/Sandbox.h"

namespace {

using velmora::test::WriteSandboxFile;

// One input with its expected digests. There are two hex fields because SHA-1 gives lower-case
// letters for text but upper-case ones for files and buffers. The checksum pointer is borrowed
// from GetInstance and must not be deleted.
struct Vector {
    KoChecksum* checksum;
    const char* name;
    std::string text;
    std::string stringHex;  // MakeStringHex
    std::string fileHex;    // MakeFileHex of a file holding the text, and MakeHex
};

// Covers the three algorithms plus two inputs that text handling could spoil: a blank in the
// middle, and bytes starting with zero. The latter needs the explicit length of 2, as a plain
// literal would end at its first byte.
std::vector<Vector> Vectors() {
    KoChecksum* crc = KoChecksum_CRC::GetInstance();
    KoChecksum* md5 = KoChecksum_MD5::GetInstance();
    KoChecksum* sha1 = KoChecksum_SHA1::GetInstance();
    return {
        {crc, "crc 1-9", "123456789", "2639F4CB", "2639F4CB"},
        {md5, "md5 abc", "abc", "900150983CD24FB0D6963F7D28E17F72", "900150983CD24FB0D6963F7D28E17F72"},
        {sha1, "sha1 abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {md5, "md5 blank inside", "a b", "0CC9CD4DD26C5137B675A0D819CB9AB0",
         "0CC9CD4DD26C5137B675A0D819CB9AB0"},
        {crc, "crc binary", std::string("\0\xFF", 2), "72FDDB6C", "72FDDB6C"},
    };
}

// Runs each input through the text, buffer and file forms, so that a difference between them shows
// up as well as a wrong digest.
TEST(ChecksumTest, TextFileAndBufferFormsAgreeWithKnownVectors) {
    for (const Vector& v : Vectors()) {
        SCOPED_TRACE(v.name);
        std::string hex;
        EXPECT_TRUE(v.checksum->MakeStringHex(v.text, &hex));
        EXPECT_EQ(hex, v.stringHex);

        // The hex forms append, so the text is emptied before each call; otherwise it would hold
        // two digests.
        hex.clear();
        EXPECT_TRUE(v.checksum->MakeHex(reinterpret_cast<const uint8_t*>(v.text.data()),
                                        static_cast<uint32_t>(v.text.size()), &hex));
        EXPECT_EQ(hex, v.fileHex);

        // Written below "work", which is the current folder, so the checksum opens it by its bare
        // name.
        WriteSandboxFile("work/f.bin", v.text);
        hex.clear();
        EXPECT_TRUE(v.checksum->MakeFileHex("f.bin", &hex));
        EXPECT_EQ(hex, v.fileHex);

        // Twenty bytes hold the longest digest, SHA-1; MD5 fills 16 and CRC-32 fills 4. Both
        // arrays start as zeros, so the unused rest compares equal.
        uint8_t fromText[20] = {};
        uint8_t fromFile[20] = {};
        EXPECT_TRUE(v.checksum->MakeString(v.text, fromText));
        EXPECT_TRUE(v.checksum->MakeFile("f.bin", fromFile));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(fromText), 20),
                  std::string(reinterpret_cast<char*>(fromFile), 20));
    }
}

TEST(ChecksumTest, MakeFileWritesExactlyTheDigestSize) {
    WriteSandboxFile("work/f.bin", "abc");
    uint8_t digest[20];
    // A marker value that shows which bytes were written. MD5 fills indexes 0 to 15, from 0x90 to
    // 0x72, so index 16 must still hold 0xEE.
    std::fill(std::begin(digest), std::end(digest), 0xEE);
    ASSERT_TRUE(KoChecksum_MD5::GetInstance()->MakeFile("f.bin", digest));
    EXPECT_EQ(digest[0], 0x90);
    EXPECT_EQ(digest[15], 0x72);
    EXPECT_EQ(digest[16], 0xEE);
}

// A file of no bytes has a digest, and callers can rely on these fixed values. An empty text or
// buffer is refused instead.
TEST(ChecksumTest, EmptyFileIsValidEmptyTextIsNot) {
    WriteSandboxFile("work/empty.bin", "");
    struct Case {
        KoChecksum* checksum;
        const char* hex;
    } cases[] = {
        {KoChecksum_CRC::GetInstance(), "00000000"},
        {KoChecksum_MD5::GetInstance(), "D41D8CD98F00B204E9800998ECF8427E"},
        {KoChecksum_SHA1::GetInstance(), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
    };
    for (const Case& c : cases) {
        std::string hex;
        EXPECT_TRUE(c.checksum->MakeFileHex("empty.bin", &hex));
        EXPECT_EQ(hex, c.hex);
        hex.clear();
        uint8_t digest[20];
        EXPECT_FALSE(c.checksum->MakeStringHex("", &hex));
        EXPECT_FALSE(c.checksum->MakeString("", digest));
        // The calls give one bad argument at a time (null input, zero length, null output), so
        // each check is tested alone.
        EXPECT_FALSE(c.checksum->Make(nullptr, 3, digest));
        EXPECT_FALSE(c.checksum->Make(digest, 0, digest));
        EXPECT_FALSE(c.checksum->Make(digest, 3, nullptr));
        EXPECT_FALSE(c.checksum->MakeHex(nullptr, 3, &hex));
        // Failed calls must add nothing to the caller's text.
        EXPECT_TRUE(hex.empty());
    }
}

// Opening a path proves nothing about reading it. A read error must come back as a failure and not
// as the digest of the bytes read so far, which for none would be the valid digest of an empty
// file.
TEST(ChecksumTest, FileFormsFailOnMissingPathsFoldersAndUnreadableFiles) {
    std::filesystem::create_directory("folder");
    // Paths that open but cannot be read, whoever runs the test (CI runs as root, who reads any
    // file whatever its rights): a folder under a file's name, and this process's memory file,
    // whose first page is never mapped.
    std::filesystem::create_directory("unreadable.bin");
    // The casts give the list a single element type; three different class pointers would not
    // compile here.
    for (KoChecksum* checksum : {static_cast<KoChecksum*>(KoChecksum_CRC::GetInstance()),
                                 static_cast<KoChecksum*>(KoChecksum_MD5::GetInstance()),
                                 static_cast<KoChecksum*>(KoChecksum_SHA1::GetInstance())}) {
        std::string hex;
        uint8_t digest[20];
        EXPECT_FALSE(checksum->MakeFileHex("", &hex));
        EXPECT_FALSE(checksum->MakeFileHex("missing.bin", &hex));
        EXPECT_FALSE(checksum->MakeFileHex("folder", &hex));
        EXPECT_FALSE(checksum->MakeFile("folder", digest));
        EXPECT_FALSE(checksum->MakeFile("f.bin", nullptr));
        EXPECT_FALSE(checksum->MakeFileHex("unreadable.bin", &hex));
        EXPECT_FALSE(checksum->MakeFile("unreadable.bin", digest));
        EXPECT_FALSE(checksum->MakeFileHex("/proc/self/mem", &hex));
        // Checked after all the failures for one algorithm, so a partial digest from any of them
        // would show.
        EXPECT_TRUE(hex.empty());
    }
}

// Two calls on one string give two digests of 8 digits in a row. A caller reusing a string has to
// clear it first.
TEST(ChecksumTest, HexFormsAppendToTheCallersText) {
    WriteSandboxFile("work/f.bin", "123456789");
    std::string hex;
    ASSERT_TRUE(KoChecksum_CRC::GetInstance()->MakeFileHex("f.bin", &hex));
    ASSERT_TRUE(KoChecksum_CRC::GetInstance()->MakeFileHex("f.bin", &hex));
    EXPECT_EQ(hex, "2639F4CB2639F4CB");
}

// The file exists once, under its UTF-8 name. The bytes D6 D0 are the same character in code page
// 936, so that spelling has to be converted before the file opens; the UTF-8 spelling must not be
// converted a second time.
TEST(ChecksumTest, FilePathsInCodePage936AndUtf8BothOpen) {
    WriteSandboxFile("work/\xE4\xB8\xAD.bin", "abc");  // U+4E2D named in UTF-8
    std::string fromGbk;
    std::string fromUtf8;
    EXPECT_TRUE(KoChecksum_MD5::GetInstance()->MakeFileHex("\xD6\xD0.bin", &fromGbk));
    EXPECT_TRUE(KoChecksum_MD5::GetInstance()->MakeFileHex("\xE4\xB8\xAD.bin", &fromUtf8));
    EXPECT_EQ(fromGbk, "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(fromUtf8, fromGbk);
}

// Comparing the pointers shows that repeated calls return the same object. The type numbers are
// fixed as well: 1 for CRC, and 3 shared by MD5 and SHA-1.
TEST(ChecksumTest, InstancesAreMadeOnceAndTyped) {
    EXPECT_EQ(KoChecksum_CRC::GetInstance(), KoChecksum_CRC::GetInstance());
    EXPECT_EQ(KoChecksum_MD5::GetInstance(), KoChecksum_MD5::GetInstance());
    EXPECT_EQ(KoChecksum_SHA1::GetInstance(), KoChecksum_SHA1::GetInstance());
    EXPECT_EQ(KoChecksum_CRC::GetInstance()->GetType(), 1);
    EXPECT_EQ(KoChecksum_MD5::GetInstance()->GetType(), 3);
    EXPECT_EQ(KoChecksum_SHA1::GetInstance()->GetType(), 3);
}

}  // namespace
