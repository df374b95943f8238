// Tag stripping: tags count only at chunk starts, in the order KOCP, KOXD, KORS, once each.
#include <gtest/gtest.h>

#include "engine/patch/KoPatchUser.h"
#include "tests/engine/patch/PatchTestSupport.h"
#include "tests/fixtures/packages/ChunkTags.h"

using namespace velmora::fixtures;
using namespace velmora::test;

namespace {

// Runs one user object over a table of small files, each less than one chunk, so tags can only
// count at offset 0.
TEST(DoAnalysisFile, StripsTagsAtChunkStarts) {
    const std::string body = "payload";
    // The diff field is the flag expected afterwards. For the rest tag followed by the diff tag,
    // the rest tag goes, the diff tag is then out of order and stays as content, and the flag is
    // false.
    struct Case {
        const char* name;
        std::string stored;
        std::string expected;
        bool diff;
    } cases[] = {
        {"plain content", body, body, false},
        {"diff tag alone", kDiffTag, "", true},
        {"all three tags in order", kCopyTag + kDiffTag + kRestTag + body, body, true},
        {"copy tag", kCopyTag + body, body, false},
        {"rest tag before diff tag keeps the diff tag", kRestTag + kDiffTag + body, kDiffTag + body, false},
        {"a tag twice: the second stays", kCopyTag + kCopyTag + body, kCopyTag + body, false},
        {"four bytes of a tag without its NUL", "KOCP", "KOCP", false},
        {"a tag in the middle stays", body + kDiffTag, body + kDiffTag, false},
    };
    KoPatchUser user(nullptr);
    for (const Case& c : cases) {
        WriteFile("in.bin", c.stored);
        // Preset to the opposite of the expected value, so a call that left the flag untouched
        // would fail in either direction.
        user.m_bUserXdel = !c.diff;
        ASSERT_TRUE(user.DoAnalysisFile("in.bin", "out\\result.bin")) << c.name;
        EXPECT_EQ(ReadFile("out/result.bin"), c.expected) << c.name;
        EXPECT_EQ(user.m_bUserXdel, c.diff) << c.name;
    }
}

TEST(DoAnalysisFile, ReadsInTenMebibyteChunks) {
    // 20 MiB + 3 bytes: chunks of 10,485,760, 10,485,760 and 3 bytes; the first two start with tags.
    const std::string first = RandomBytes(kTagChunkBytes - kCopyTag.size(), 5);
    // Each payload is shorter by its tag's size, so tag and payload fill one chunk exactly and the
    // rest tag lands at offset 10,485,760, where the second chunk starts.
    const std::string second = RandomBytes(kTagChunkBytes - kRestTag.size(), 6);
    const std::string stored = kCopyTag + first + kRestTag + second + "xyz";
    ASSERT_EQ(stored.size(), 2 * kTagChunkBytes + 3);
    WriteFile("big.bin", stored);
    KoPatchUser user(nullptr);
    ASSERT_TRUE(user.DoAnalysisFile("big.bin", "big.out"));
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print 20 MiB of random bytes.
    EXPECT_TRUE(ReadFile("big.out") == first + second + "xyz");
    EXPECT_FALSE(user.m_bUserXdel);

    // A diff tag at the start of the second chunk marks the whole file.
    std::string laterDiff = RandomBytes(kTagChunkBytes, 6) + kDiffTag + "tail";
    WriteFile("later.bin", laterDiff);
    ASSERT_TRUE(user.DoAnalysisFile("later.bin", "later.out"));
    // The call before left the flag false, so true can only come from the second chunk.
    EXPECT_TRUE(user.m_bUserXdel);
    // Of the nine bytes after the first chunk the five of the tag go, which leaves "tail".
    EXPECT_EQ(ReadFile("later.out").size(), kTagChunkBytes + 4);
}

TEST(DoAnalysisFile, RefusesMissingOrEmptyPaths) {
    KoPatchUser user(nullptr);
    // This source exists, so the last refusal below is due to the empty target path alone.
    WriteFile("in.bin", "x");
    EXPECT_FALSE(user.DoAnalysisFile("missing.bin", "out.bin"));
    EXPECT_FALSE(user.DoAnalysisFile("", "out.bin"));
    EXPECT_FALSE(user.DoAnalysisFile("in.bin", ""));
    EXPECT_FALSE(Exists("out.bin"));
}

}  // namespace
