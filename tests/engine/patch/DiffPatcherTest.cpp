// Diffs through the xdelta3 program: the tagged diff file, applying it, and its failures.
#include <gtest/gtest.h>

#include "engine/patch/KoPatcher_xdelta.h"
#include "tests/engine/patch/PatchTestSupport.h"
#include "tests/fixtures/packages/ChunkTags.h"

using namespace velmora::test;

namespace {

// Makes a diff, checks its tag and size, then applies it without the tag to get the new file back.
TEST(KoPatcherXdelta, MadeDiffCarriesTheTagAndRebuildsTheNewFile) {
    const std::string oldContent = RandomBytes(300000, 1);
    std::string newContent = oldContent;
    // Overwrites 5000 bytes in place and then grows the file by 8, to 300,008 bytes. Random
    // content hardly compresses, so a diff below 20,000 bytes shows that the unchanged parts are
    // taken from the old file.
    newContent.replace(1000, 5000, RandomBytes(5000, 2));
    newContent += "appended";
    WriteFile("old.bin", oldContent);
    WriteFile("new.bin", newContent);
    KoPatcher* patcher = KoPatcher_xdelta::Instance();
    EXPECT_EQ(patcher->GetType(), KPT_XDELTA);
    ASSERT_EQ(patcher->MakePatch("old.bin", "new.bin", "diff.tagged"), 0);
    std::string tagged = ReadFile("diff.tagged");
    ASSERT_GT(tagged.size(), 5u);
    EXPECT_EQ(tagged.substr(0, 5), velmora::fixtures::kDiffTag);
    EXPECT_LT(tagged.size(), 20000u);

    // ApplyPatch takes the bare diff, so the five tag bytes that MakePatch put in front are cut
    // off first.
    WriteFile("diff.bare", tagged.substr(5));
    // The target already exists, which shows that ApplyPatch replaces it.
    WriteFile("out.bin", "stale content that must be replaced");
    EXPECT_EQ(patcher->ApplyPatch("old.bin", "diff.bare", "out.bin"), 0);
    EXPECT_TRUE(ReadFile("out.bin") == newContent);
}

TEST(KoPatcherXdelta, ReportsFailures) {
    const std::string oldContent = RandomBytes(50000, 3);
    WriteFile("old.bin", oldContent);
    WriteFile("new.bin", oldContent.substr(0, 20000) + "changed" + oldContent.substr(20000));
    WriteFile("wrong.bin", RandomBytes(50000, 5));
    KoPatcher* patcher = KoPatcher_xdelta::Instance();
    // An empty name gives 3 and leaves no diff file behind; a name whose file is missing gives 2.
    EXPECT_EQ(patcher->MakePatch("old.bin", "", "diff"), 3);
    EXPECT_EQ(patcher->MakePatch("", "new.bin", "diff"), 3);
    EXPECT_FALSE(Exists("diff"));
    EXPECT_EQ(patcher->MakePatch("old.bin", "missing.bin", "diff"), 2);

    // This diff is good, so the failures below come from the wrong source, the tag left on, or the
    // missing source.
    ASSERT_EQ(patcher->MakePatch("old.bin", "new.bin", "diff"), 0);
    WriteFile("diff.bare", ReadFile("diff").substr(5));
    // A diff applied to another source than it was made against fails its checksum.
    EXPECT_EQ(patcher->ApplyPatch("wrong.bin", "diff.bare", "out.bin"), 2);
    EXPECT_EQ(patcher->ApplyPatch("old.bin", "diff", "out2.bin"), 2);  // still tagged: not VCDIFF
    EXPECT_EQ(patcher->ApplyPatch("missing.bin", "diff.bare", "out3.bin"), 2);
}

}  // namespace
