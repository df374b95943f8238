// The LZMA block container: recognition, block decoding with its bounds, and unpacking into the
// entry's result.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/FreeSpace.h"
#include "engine/patch/KoPatchUser.h"
#include "engine/patch/LzmaBlockFile.h"
#include "platform/base/Process.h"
#include "tests/engine/patch/PatchTestSupport.h"
#include "tests/fixtures/packages/ChunkTags.h"
#include "tests/fixtures/packages/LzmaBlockWriter.h"

using velmora::fixtures::EncodeLzmaBlock;
using velmora::fixtures::EncodeLzmaBlockFile;
using velmora::fixtures::MakeLzmaBlock;
using velmora::fixtures::SetLzmaBlockSizes;
using namespace velmora::test;

namespace {

// DoUnLzma looks up its entry names in this folder, while its target path is taken from the
// working folder: "sub\\data.bin" is read from TempUpdata/Unzip/sub/data.bin.
const std::string kUnzip = "TempUpdata/Unzip/";

// Returns an empty string when the block is refused, so callers must look at ok to know whether
// decoding worked.
std::string Decode(const std::string& block, bool* ok) {
    size_t length = 0;
    unsigned char* data = nullptr;
    *ok = DecodeLzmaBlock(reinterpret_cast<const unsigned char*>(block.data()), &length, block.size(), &data);
    return *ok ? std::string(reinterpret_cast<char*>(data), length) : std::string();
}

TEST(DecodeLzmaBlock, DecodesWhatTheEncoderWrote) {
    // One byte, a long run that packs very small, and random bytes that hardly pack at all.
    for (const std::string& content : {std::string("a"), std::string(100000, 'z'), RandomBytes(70000, 3)}) {
        bool ok = false;
        EXPECT_EQ(Decode(EncodeLzmaBlock(content), &ok), content);
        EXPECT_TRUE(ok) << content.size();
    }
}

// A block around what `xz --format=lzma` writes when it reads a pipe: the size is unknown to it,
// so its stream ends with the end marker. Empty when xz is not there.
std::string BlockWrittenByXz(const std::string& content) {
    WriteFile("xz-input.bin", content);
    std::string output;
    // Starts as a failure, so a run that doesn't set the code isn't taken for a success.
    uint32_t exitCode = 1;
    const std::string command = plat::JoinCommandLine(
        {"/bin/sh", "-c", "cat xz-input.bin | xz --format=lzma -6 -c > xz-output.lzma"});
    if (!plat::RunHidden(command, 60000, output, &exitCode) || exitCode != 0) {
        return {};
    }
    // The .lzma head: 5 property bytes, then the 64-bit size, all ones for "unknown".
    const std::string stream = ReadFile("xz-output.lzma");
    // A stream with a known size would not exercise the end marker, so it counts as no result, as
    // does one shorter than the 13-byte head.
    if (stream.size() < 13 || stream.substr(5, 8) != std::string(8, '\xFF')) {
        return {};
    }
    // Passes on the 5 property bytes from the start and the packed data from byte 13. The 8 size
    // bytes between them are dropped because the block's own head carries the size.
    return MakeLzmaBlock(reinterpret_cast<const unsigned char*>(stream.data()),
                         std::string_view(stream).substr(13), static_cast<uint32_t>(content.size()));
}

TEST(DecodeLzmaBlock, AcceptsStreamsThatEndWithTheEndMarker) {
    for (const std::string& content : {std::string("a"), std::string(100000, 'z'), RandomBytes(70000, 3)}) {
        bool ok = false;
        EXPECT_EQ(Decode(EncodeLzmaBlock(content, 5, true), &ok), content);
        EXPECT_TRUE(ok) << "SDK encoder, " << content.size();

        const std::string fromXz = BlockWrittenByXz(content);
        // Without a working xz the test fails here; it is not skipped.
        ASSERT_FALSE(fromXz.empty()) << "xz --format=lzma";
        // Reset so that the success of the block before can't stand in for this one.
        ok = false;
        EXPECT_EQ(Decode(fromXz, &ok), content);
        EXPECT_TRUE(ok) << "xz, " << content.size();
    }
}

// The end marker doesn't replace the size check: the content is 5000 bytes, and declaring 4999 or
// 5001 is refused just as 4000 and 6000 are.
TEST(DecodeLzmaBlock, MarkedStreamsMustStillEndAtTheDeclaredSize) {
    const std::string content = RandomBytes(5000, 4);
    for (const std::string& good : {EncodeLzmaBlock(content, 5, true), BlockWrittenByXz(content)}) {
        ASSERT_FALSE(good.empty());
        for (uint32_t declared : {4000u, 4999u, 5001u, 6000u}) {
            std::string block = good;
            // Changes only the unpacked size; the packed size stays the block's real length, so
            // nothing else can cause the refusal.
            SetLzmaBlockSizes(block, 0, declared, static_cast<uint32_t>(block.size()));
            bool ok = true;
            Decode(block, &ok);
            EXPECT_FALSE(ok) << declared;
        }
    }
}

// Each case damages one aspect of a good block of 5000 bytes, so the refusal can be traced to that
// aspect.
TEST(DecodeLzmaBlock, RefusesBadBlocksBeforeReservingMemory) {
    const std::string good = EncodeLzmaBlock(RandomBytes(5000, 1));
    struct Case {
        const char* name;
        std::string block;
    };
    std::vector<Case> cases;
    std::string wrongMagic = good;
    wrongMagic[0] = 'X';
    cases.push_back({"head without LZMA", wrongMagic});
    // One byte too few: a 12-byte head and 5 property bytes need 17.
    cases.push_back({"shorter than the head and properties", good.substr(0, 16)});
    std::string huge = good;
    SetLzmaBlockSizes(huge, 0, 0xFFFFFFF0u, static_cast<uint32_t>(good.size()));
    cases.push_back({"declared unpacked size beyond the bound", huge});
    std::string longer = good;
    // The data yields 5000 bytes, so 6000 can't be filled, and the 4000 declared further down
    // would be exceeded.
    SetLzmaBlockSizes(longer, 0, 6000, static_cast<uint32_t>(good.size()));
    cases.push_back({"declared size larger than the data yields", longer});
    std::string shorter = good;
    SetLzmaBlockSizes(shorter, 0, 4000, static_cast<uint32_t>(good.size()));
    cases.push_back({"declared size smaller than the data yields", shorter});
    cases.push_back({"truncated data", good.substr(0, good.size() / 2)});
    std::string garbage = good;
    // Starts behind the head and properties, which stay valid, so only the packed data is wrong.
    // Byte 17, for example, becomes 119.
    for (size_t i = 17; i < garbage.size(); ++i) {
        garbage[i] = static_cast<char>(i * 7);
    }
    cases.push_back({"corrupt data", garbage});
    for (const Case& c : cases) {
        bool ok = true;
        Decode(c.block, &ok);
        EXPECT_FALSE(ok) << c.name;
    }
    size_t length = 0;
    unsigned char* data = nullptr;
    // The length of 20 is enough for a head and properties, so it is the null pointer that must be
    // refused.
    EXPECT_FALSE(DecodeLzmaBlock(nullptr, &length, 20, &data));
}

// The magic takes 4 bytes, so 8 more make the 12 needed and 7 more leave the file one byte short.
// The remaining head bytes may be zero: this check doesn't judge the sizes.
TEST(CheckIsLzma, NeedsTwelveBytesStartingWithTheMagic) {
    struct Case {
        std::string content;
        bool expected;
    } cases[] = {
        {"LZMA" + std::string(8, '\0'), true},
        {"LZMA" + std::string(7, '\0'), false},  // 11 bytes: a read error, not a container
        {"PK\3\4" + std::string(20, 'x'), false},
    };
    KoPatchUser user(nullptr);
    for (const Case& c : cases) {
        WriteFile("entry.bin", c.content);
        EXPECT_EQ(user.CheckIsLzma("entry.bin"), c.expected) << c.content.size();
    }
    EXPECT_FALSE(user.CheckIsLzma("missing.bin"));
}

TEST(DoUnLzma, WritesTheConcatenatedBlocksToTheTargetAndKeepsTheEntry) {
    const std::string content = RandomBytes(150000, 9) + std::string(90000, 'q');
    // The 240,000 bytes make four blocks, three of 64,000 and a last one of 48,000. The third
    // crosses from random bytes into the run, with 22,000 bytes of the one and 42,000 of the
    // other.
    const std::string container = EncodeLzmaBlockFile(content, {.blockSize = 64000, .level = 1});
    WriteFile(kUnzip + "sub/data.bin", container);
    WriteFile(kUnzip + "empty.bin", "");
    KoPatchUser user(nullptr);
    EXPECT_TRUE(user.DoUnLzma("sub\\data.bin", "TempUpdata\\out\\data.bin"));
    EXPECT_EQ(ReadFile("TempUpdata/out/data.bin"), content);
    // The entry is only read; its packed bytes must be unchanged afterwards.
    EXPECT_EQ(ReadFile(kUnzip + "sub/data.bin"), container);
    // An empty entry has no blocks and counts as success, unlike an empty entry name or target
    // path.
    EXPECT_TRUE(user.DoUnLzma("empty.bin", "TempUpdata\\empty.out"));
    EXPECT_EQ(ReadFile("TempUpdata/empty.out"), "");
    EXPECT_FALSE(user.DoUnLzma("", "TempUpdata\\none.out"));
    EXPECT_FALSE(user.DoUnLzma("sub\\data.bin", ""));
}

// Same layout of four blocks, but each stream ends with its own marker, so decoding must carry on
// with the next block after a marker.
TEST(DoUnLzma, UnpacksContainersWhoseBlocksEndWithTheMarker) {
    const std::string content = RandomBytes(150000, 10) + std::string(90000, 'm');
    WriteFile(kUnzip + "marked.bin",
              EncodeLzmaBlockFile(content, {.blockSize = 64000, .level = 1, .endMark = true}));
    KoPatchUser user(nullptr);
    EXPECT_TRUE(user.DoUnLzma("marked.bin", "TempUpdata\\marked.out"));
    EXPECT_TRUE(ReadFile("TempUpdata/marked.out") == content);
}

TEST(DoUnLzma, DropsTheChunkTagsOfTheDecodedStreamWhereverItsBlocksEnd) {
    // The second chunk's tags straddle the end of the first block, two bytes into the chunk.
    const std::string first(velmora::fixtures::kTagChunkBytes - velmora::fixtures::kCopyTag.size() -
                                velmora::fixtures::kDiffTag.size(),
                            'a');
    const std::string second(4000, 'b');
    // Two tags of 5 bytes and the filler make exactly one chunk, so the rest tag begins the
    // second. With blocks of one chunk plus 2 bytes, the first block ends after two of the tag's
    // five bytes and the next brings the other three.
    const std::string stored = velmora::fixtures::kCopyTag + velmora::fixtures::kDiffTag + first +
                               velmora::fixtures::kRestTag + second;
    WriteFile(kUnzip + "tagged.bin",
              EncodeLzmaBlockFile(stored, {.blockSize = velmora::fixtures::kTagChunkBytes + 2, .level = 1}));
    KoPatchUser user(nullptr);
    ASSERT_TRUE(user.DoUnLzma("tagged.bin", "TempUpdata\\tagged.out"));
    EXPECT_TRUE(ReadFile("TempUpdata/tagged.out") == first + second);
    EXPECT_TRUE(user.m_bUserXdel);

    // A chunk shorter than three tags is judged as a whole.
    WriteFile(kUnzip + "short.bin",
              EncodeLzmaBlockFile(velmora::fixtures::kCopyTag + "xy", {.blockSize = 64000, .level = 1}));
    ASSERT_TRUE(user.DoUnLzma("short.bin", "TempUpdata\\short.out"));
    EXPECT_EQ(ReadFile("TempUpdata/short.out"), "xy");
    // The same user had the flag set by the file before, so this also shows that each call sets it
    // anew.
    EXPECT_FALSE(user.m_bUserXdel);
}

// The 128,500 bytes make blocks of 64,000, 64,000 and 500. The reserve must remain after a block
// is written, so one byte less than reserve plus 64,000 already stops the first.
TEST(DoUnLzma, StopsBeforeABlockThatWouldEatIntoTheFreeSpaceReserve) {
    const std::string content = RandomBytes(64000 * 2 + 500, 11);
    const std::string container = EncodeLzmaBlockFile(content, {.blockSize = 64000, .level = 1});
    struct Case {
        int64_t freeSpace;
        bool decodes;
    } cases[] = {
        {kMinimumFreeSpace + 64000, true},  // every block leaves exactly the reserve
        {kMinimumFreeSpace + 63999, false},
        {kMinimumFreeSpace, false},
        {-1, true},  // free space unknown: nothing to check against
    };
    for (const Case& c : cases) {
        WriteFile(kUnzip + "room.bin", container);
        // Declared before the user because the query below keeps a reference to it.
        std::vector<std::string> asked;
        KoPatchUser user(nullptr);
        // Replaces the real disk query, so the result doesn't depend on the machine. It returns
        // the same value however much has been written, which is why each block is judged alike.
        user.SetFreeSpaceQuery([&](const std::string& path) {
            asked.push_back(path);
            return c.freeSpace;
        });
        EXPECT_EQ(user.DoUnLzma("room.bin", "TempUpdata\\room.out"), c.decodes) << c.freeSpace;
        ASSERT_FALSE(asked.empty()) << c.freeSpace;
        // The space is asked for with the target's path, as the caller wrote it.
        EXPECT_EQ(asked.front(), "TempUpdata\\room.out");
        if (c.decodes) {
            EXPECT_TRUE(ReadFile("TempUpdata/room.out") == content) << c.freeSpace;
        } else {
            // Refused before its first block was written.
            EXPECT_EQ(std::filesystem::file_size("TempUpdata/room.out"), 0u) << c.freeSpace;
        }
    }
}

// All but the last case begin with a good block, so the fault shows up only after one block has
// been read.
TEST(DoUnLzma, FailsOnMalformedContainersAndKeepsTheEntry) {
    const std::string first = EncodeLzmaBlock(RandomBytes(3000, 1));
    const std::string second = EncodeLzmaBlock(RandomBytes(3000, 2));
    struct Case {
        const char* name;
        std::string container;
    };
    std::vector<Case> cases;
    std::string badSecondHead = first + second;
    // The first byte of the second block's head.
    badSecondHead[first.size()] = 'X';
    cases.push_back({"second head without LZMA", badSecondHead});
    std::string tinyBlock = first + second;
    // A block of 16 bytes can't hold its 12-byte head and 5 property bytes.
    SetLzmaBlockSizes(tinyBlock, first.size(), 3000, 16);
    cases.push_back({"block size below 17", tinyBlock});
    std::string pastEnd = first + second;
    // Claims one byte more than the file has left.
    SetLzmaBlockSizes(pastEnd, first.size(), 3000, static_cast<uint32_t>(second.size() + 1));
    cases.push_back({"block reaching past the end", pastEnd});
    cases.push_back({"truncated last block", first + second.substr(0, second.size() - 10)});
    // Four bytes start like a block but can't fill the 12-byte head, so leftovers are an error and
    // not ignored.
    cases.push_back({"trailing bytes shorter than a head", first + "LZMA"});
    std::string huge = first;
    // Claims about 2 GiB for a block that holds 3000 bytes.
    SetLzmaBlockSizes(huge, 0, 0x7FFFFFFF, static_cast<uint32_t>(first.size()));
    cases.push_back({"huge declared unpacked size", huge});
    KoPatchUser user(nullptr);
    for (const Case& c : cases) {
        WriteFile(kUnzip + "bad.bin", c.container);
        EXPECT_FALSE(user.DoUnLzma("bad.bin", "TempUpdata\\bad.out")) << c.name;
        EXPECT_EQ(ReadFile(kUnzip + "bad.bin"), c.container) << c.name;
    }
}

}  // namespace
