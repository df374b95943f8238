// The chunk tags leave a stream the same way however the stream is cut into blocks: a block may end
// anywhere in the bytes held back at a chunk's start, and the last chunk may be shorter than its
// tags.
#include "engine/patch/ChunkTagStripper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/engine/patch/PatchTestSupport.h"
#include "tests/fixtures/packages/ChunkTags.h"

using namespace velmora::test;

namespace {

// The tests' own tags, not the engine's.
using velmora::fixtures::kCopyTag;
using velmora::fixtures::kDiffTag;
using velmora::fixtures::kRestTag;
using velmora::fixtures::kTagChunkBytes;

// Around each chunk start the stream goes in blocks of the size under test; further inside a
// chunk, where no tag is judged, those blocks go as one write, which halves the test's time.
constexpr size_t kNearChunkStart = 64;

// Where the block fed from `offset` ends: `blockSize` bytes on, or, when that lies inside a
// chunk's body, at the last boundary of such blocks before the bytes around the next chunk start.
size_t NextBlockEnd(size_t offset, size_t blockSize, size_t size) {
    size_t end = offset + blockSize;
    const size_t inChunk = end % kTagChunkBytes;
    if (inChunk >= kNearChunkStart && inChunk < kTagChunkBytes - kNearChunkStart) {
        const size_t nearNextStart = end - inChunk + kTagChunkBytes - kNearChunkStart;
        end = nearNextStart - nearNextStart % blockSize;
    }
    return std::min(end, size);
}

struct Stripped {
    bool written = false;
    std::string content;
    bool sawDiffTag = false;
};

Stripped StripInBlocks(const std::string& stream, size_t blockSize) {
    FILE* out = std::fopen("stripped.bin", "wb");
    if (out == nullptr) {
        return {};
    }
    ChunkTagStripper stripper(out);
    bool written = true;
    for (size_t offset = 0, end = 0; offset != stream.size() && written; offset = end) {
        end = NextBlockEnd(offset, blockSize, stream.size());
        written =
            stripper.Write(reinterpret_cast<const unsigned char*>(stream.data()) + offset, end - offset);
    }
    written = written && stripper.Finish();
    written = std::fclose(out) == 0 && written;
    return {written, ReadFile("stripped.bin"), stripper.SawDiffTag()};
}

// Where a content first differs from the expected one, for a failure's message.
size_t FirstDifference(const std::string& content, const std::string& expected) {
    return std::mismatch(content.begin(), content.end(), expected.begin(), expected.end()).first -
           content.begin();
}

TEST(ChunkTagStripper, GivesTheSameContentForBlocksOfAnySize) {
    // Two chunks. The first has a copy and a rest tag, and a diff tag after them that stays, as
    // does the copy tag that ends the chunk. The last, shorter than the tags a chunk may start
    // with, has a copy and a diff tag and a rest tag cut short: only there does a diff tag count.
    const std::string content = kDiffTag + RandomBytes(kTagChunkBytes - 20, 1) + kCopyTag;
    const std::string stream = kCopyTag + kRestTag + content + kCopyTag + kDiffTag + "KOR";
    ASSERT_EQ(stream.size(), kTagChunkBytes + 13);
    const std::string expected = content + "KOR";

    for (size_t blockSize = 1; blockSize <= 48; ++blockSize) {
        const Stripped stripped = StripInBlocks(stream, blockSize);
        EXPECT_TRUE(stripped.written) << "blocks of " << blockSize;
        if (stripped.content != expected) {
            ADD_FAILURE() << "blocks of " << blockSize << ": " << stripped.content.size()
                          << " bytes instead of " << expected.size() << ", the first wrong at "
                          << FirstDifference(stripped.content, expected);
        }
        EXPECT_TRUE(stripped.sawDiffTag) << "blocks of " << blockSize;
    }
}

}  // namespace
