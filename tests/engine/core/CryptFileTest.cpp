// The enciphered container: deciphering in place, plain pass-through, the check and the limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/CryptFile.h"
#include "tests/fixtures/crypt/CryptWriter.h"
#include "tests/support/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::CryptBytes;
using velmora::test::MakeCryptContainer;
using velmora::test::ReadWholeFile;
using velmora::test::WriteSandboxFile;

// Builds the key table anew and deciphers the file in place. True means that the file is now
// readable as plain text, not that it was enciphered before: plain files give true as well.
bool Decode(const std::string& path) {
    uint8_t key[kCryptKeySize];
    BuildCryptKeyTable(key);
    return DecodeCryptFile(key, path);
}

std::string ReadLog() {
    return ReadWholeFile("Launch.log");
}

TEST(CryptKeyTest, TableIsFixedAndBelow255) {
    uint8_t a[kCryptKeySize];
    uint8_t b[kCryptKeySize];
    BuildCryptKeyTable(a);
    BuildCryptKeyTable(b);
    // Built from pointer ranges, so a zero entry does not cut the comparison short.
    EXPECT_EQ(std::string(a, a + kCryptKeySize), std::string(b, b + kCryptKeySize));
    for (uint8_t entry : a) {
        EXPECT_LT(entry, 255);
    }
}

// Values worked out apart from this code (the generator, seed and check text applied by hand), so
// a change to the cipher that the writer fixture would share is still caught.
TEST(CryptKeyTest, EntriesAndOneContainerMatchValuesWorkedOutApart) {
    uint8_t key[kCryptKeySize];
    BuildCryptKeyTable(key);
    EXPECT_EQ(key[0], 217);
    EXPECT_EQ(key[1], 197);
    EXPECT_EQ(key[2], 21);
    EXPECT_EQ(key[15], 142);
    EXPECT_EQ(key[100], 4);
    EXPECT_EQ(key[127], 15);

    // "[V]\r\nA=1\r\n" behind the check text "VelmoraCryptIni" and its CRC text "F5C059BA".
    const std::string hex =
        "8fa079ca6addc2bf34312c0d2a2d8e8ee9fd4d1266fe3e607bc5b58de0914a66"
        "0885ed014d5256e244e18c61040e4b254569842c632dd76a384940d8e416c2f9"
        "6d9091f64ea27fe175d932ac3196dcfa8f8a1544bfa1f200e41888ca756d76b5"
        "946522bf5f1e17901bebb962ac44";
    std::string container;
    // Two hex digits make one byte: 220 digits give 110 bytes, the head of 100 followed by the
    // body of 10.
    for (size_t i = 0; i < hex.size(); i += 2) {
        container.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    const std::string body = "[V]\r\nA=1\r\n";
    // The writer is checked against the fixed bytes first and the reader after it, so a failure
    // tells which side has changed.
    EXPECT_EQ(MakeCryptContainer(body), container);
    const auto path = WriteSandboxFile("work/pinned.ini", container);
    EXPECT_TRUE(Decode("pinned.ini"));
    EXPECT_EQ(ReadWholeFile(path), body);
}

// Each file is decoded twice. The second call finds plain content and must leave it alone, so a
// caller may decode without knowing which form the file has. The empty body makes a container that
// is nothing but a head, and must leave an empty file.
TEST(CryptFileTest, DecipheresContainersInPlace) {
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"ini text", "[Version]\r\nVersion=1.0.2\r\n"},
        {"empty body", ""},
        // Offsets 100 and 228 share key entry 100; a body this long crosses several key rounds.
        {"long body", std::string(1000, 'q') + "\xFF\x00tail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = WriteSandboxFile("work/c.ini", MakeCryptContainer(c.body));
        EXPECT_TRUE(Decode("c.ini"));
        EXPECT_EQ(ReadWholeFile(path), c.body);
        EXPECT_TRUE(Decode("c.ini"));  // plain now: passes through unchanged
        EXPECT_EQ(ReadWholeFile(path), c.body);
    }
}

// Whatever does not begin with a complete, matching head counts as plain: the call succeeds and
// the bytes stay as they are. The two rows of 99 bytes fall one short of a head, so even the start
// of a real container passes through.
TEST(CryptFileTest, PlainFilesPassThroughUntouched) {
    // A full head of 15 + 1 + 84 = 100 bytes, enciphered like a real one. The 15 letters are
    // right, but an X stands where the text's ending zero belongs, so a comparison of the letters
    // alone would take it for a container.
    std::string almostHead = CryptBytes(std::string(kCryptCheckText, 15) + "X" + std::string(84, '\0'));
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"99 bytes", std::string(99, 'a')},
        {"plain ini", "[Version]\nVersion=1\n" + std::string(300, '#')},
        {"check text without its zero byte", almostHead + "body"},
        {"a container cut inside its head", MakeCryptContainer("body").substr(0, 99)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = WriteSandboxFile("work/p.ini", c.content);
        EXPECT_TRUE(Decode("p.ini"));
        EXPECT_EQ(ReadWholeFile(path), c.content);
    }
}

// Once the head matches, the file is treated as a container, and a CRC mismatch is an error
// instead of a reason to pass it through. The enciphered bytes must stay on disk as they were.
TEST(CryptFileTest, CorruptContainersFailWithoutTouchingTheFile) {
    const std::string body = "[Version]\nVersion=1\n";
    std::string flipped = MakeCryptContainer(body);
    // The head takes 100 bytes, so offset 105 is the sixth byte of the body. The head stays
    // intact, and only the CRC can reveal the change.
    flipped[105] ^= 0x01;
    struct Case {
        const char* name;
        std::string container;
    } cases[] = {
        {"lower-case crc text", MakeCryptContainer("123456789", std::string("2639f4cb"))},
        {"wrong crc", MakeCryptContainer(body, std::string("00000000"))},
        {"a body byte changed", flipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = WriteSandboxFile("work/bad.ini", c.container);
        EXPECT_FALSE(Decode("bad.ini"));
        EXPECT_EQ(ReadWholeFile(path), c.container);
        EXPECT_NE(ReadLog().find("memcmp Error strCrc = "), std::string::npos);
    }
    // The log grows over the rows, so the line of the first one is still there after the loop. It
    // gives the computed text first and the one from the head second.
    EXPECT_NE(ReadLog().find("memcmp Error strCrc = 2639F4CB cryptHead =2639f4cb"), std::string::npos);
}

TEST(CryptFileTest, RefusesFilesAtTheSizeLimit) {
    // Head and body together come to one byte less than the limit, the largest container accepted.
    // One more "b" below makes it exactly the limit, which is already refused.
    const std::string body(kCryptFileLimit - 1 - kCryptHeadSize, 'b');
    const auto largest = WriteSandboxFile("work/largest.ini", MakeCryptContainer(body));
    EXPECT_TRUE(Decode("largest.ini"));
    EXPECT_EQ(fs::file_size(largest), body.size());

    const std::string tooLarge = MakeCryptContainer(body + "b");
    const auto refused = WriteSandboxFile("work/too.ini", tooLarge);
    EXPECT_FALSE(Decode("too.ini"));
    EXPECT_EQ(ReadWholeFile(refused), tooLarge);
    // The reader's only log line is the CRC mismatch; callers report their own failures.
    EXPECT_EQ(ReadLog(), "");
}

// A missing file is a failure, unlike an empty one, and the call must not create it.
TEST(CryptFileTest, MissingPathFailsAndReadOnlyContainerIsReplaced) {
    EXPECT_FALSE(Decode("missing.ini"));
    EXPECT_FALSE(fs::exists("missing.ini"));

    const auto path = WriteSandboxFile("work/ro.ini", MakeCryptContainer("k=v\n"));
    // Taking away the write permission rules out a plain rewrite of the file; the content must be
    // replaced all the same.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_TRUE(Decode("ro.ini"));
    EXPECT_EQ(ReadWholeFile(path), "k=v\n");
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        // No helper file with ".~plain" in its name may stay behind next to the deciphered one.
        EXPECT_EQ(entry.path().filename().string().find(".~plain"), std::string::npos);
    }
}

// The return value tells whether the head matches. The output may be null when only that answer is
// wanted, and without a match it is not written.
TEST(CryptFileTest, DecodeCryptHeadCopiesTheHeadOnlyOnAMatch) {
    const std::string container = MakeCryptContainer("123456789");
    uint8_t key[kCryptKeySize];
    BuildCryptKeyTable(key);
    CryptHead head{};
    EXPECT_TRUE(DecodeCryptHead(reinterpret_cast<const uint8_t*>(container.data()), key,
                                reinterpret_cast<uint8_t*>(&head)));
    EXPECT_STREQ(head.checkText, kCryptCheckText);
    // Taken with its length of 8, so the comparison does not depend on a zero byte after the
    // digits.
    EXPECT_EQ(std::string(head.crcHex, 8), "2639F4CB");
    EXPECT_TRUE(DecodeCryptHead(reinterpret_cast<const uint8_t*>(container.data()), key, nullptr));

    const std::string plain(100, 'a');
    // Zeroed first, so that any write to it despite the mismatch would show in its first byte.
    CryptHead untouched{};
    EXPECT_FALSE(DecodeCryptHead(reinterpret_cast<const uint8_t*>(plain.data()), key,
                                 reinterpret_cast<uint8_t*>(&untouched)));
    EXPECT_EQ(untouched.checkText[0], '\0');
}

TEST(CryptFileTest, TemporaryCopyLivesInThePrivateTemporaryFolder) {
    const std::string path = GetUnCyptTempPath();
    EXPECT_EQ(fs::path(path).filename(), "GameInfo.ini.UnCypt");
    // The slash at the end makes the prefix match a whole folder name; without it a sibling such
    // as "tmp2" would pass too.
    const std::string sandboxTemp = (velmora::test::SandboxDir() / "tmp").string() + "/";
    EXPECT_EQ(path.rfind(sandboxTemp, 0), 0u) << path;

    // Without a temporary folder there is no copy at all, not one in the current folder: TMPDIR
    // names a place below a file, where no folder can be made (not even by root).
    const std::string savedTmp = getenv("TMPDIR");
    std::ofstream("not-a-folder") << "file";
    const std::string unusable = (fs::current_path() / "not-a-folder" / "below").string();
    setenv("TMPDIR", unusable.c_str(), 1);
    const std::string none = GetUnCyptTempPath();
    // Put back before the check, so later tests in this process find their temporary folder
    // whatever the result.
    setenv("TMPDIR", savedTmp.c_str(), 1);
    EXPECT_EQ(none, "");
}

}  // namespace
