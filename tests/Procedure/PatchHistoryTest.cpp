// The game patch's reading of the local version and of the patch history, and the chain of steps
// it builds from them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Procedure/ProcedureGamePatch.h"
#include "tests/support/Sandbox.h"

namespace {

// Prints the steps as "from>to" with a blank between them, so two steps read "1.0>1.1 1.1>1.2" and
// a chain without steps is the empty string.
std::string Chain(const ProcedureGamePatch& patch) {
    std::string text;
    for (const PatchStep& step : patch.m_vecPatchChain) {
        text += (text.empty() ? "" : " ") + step.strVerFrom + ">" + step.strVerTo;
    }
    return text;
}

// The tests run in the sandbox's "work" folder, where the parser looks for temp_patch.
// GameInfo.ini is one level up, in the sandbox root.
void WriteHistory(const std::string& text) {
    velmora::test::WriteSandboxFile("work/temp_patch/AutoPatch.ini", text);
}

TEST(ParseAllPatchList, BuildsTheChainFromTheLocalVersion) {
    struct Row {
        const char* name;
        const char* history;
        const char* local;
        bool ok;
        const char* chain;
    };
    // The walk looks for a step that starts at the local version, then for one that starts where
    // that step ended; the order of the sections does not matter. In "straight", [Patch_1] gives
    // 1.0>1.1 and [Patch_0] then gives 1.1>1.2. Where no step starts at the local version the
    // result is still true, with an empty chain. A chain that starts but ends short of VersionNow
    // is a failure. Passing the newest version does not end the walk: "cycle through the newest"
    // goes on from 1.0 to 1.1 and stops when it is back at 1.0, which it has already left.
    const Row rows[] = {
        {"no sections", "[PatchHistory]\nPatchNum=0\nVersionNow=1.1\n", "1.0", false, ""},
        {"no newest", "[PatchHistory]\nPatchNum=1\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n", "1.0", false,
         ""},
        {"straight",
         "[PatchHistory]\nPatchNum=2\nVersionNow=1.2\n[Patch_0]\nVersionFrom=1.1\nVersionTo=1.2\n"
         "[Patch_1]\nVersionFrom=1.0\nVersionTo=1.1\n",
         "1.0", true, "1.0>1.1 1.1>1.2"},
        {"already newest",
         "[PatchHistory]\nPatchNum=1\nVersionNow=1.1\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n", "1.1",
         true, ""},
        {"unknown local",
         "[PatchHistory]\nPatchNum=1\nVersionNow=1.1\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n", "0.9",
         true, ""},
        {"cycle from the newest: nothing to apply",
         "[PatchHistory]\nPatchNum=2\nVersionNow=1.0\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n"
         "[Patch_1]\nVersionFrom=1.1\nVersionTo=1.0\n",
         "1.0", true, ""},
        {"cycle through the newest",
         "[PatchHistory]\nPatchNum=3\nVersionNow=1.0\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n"
         "[Patch_1]\nVersionFrom=1.1\nVersionTo=1.0\n[Patch_2]\nVersionFrom=0.9\nVersionTo=1.0\n",
         "0.9", true, "0.9>1.0 1.0>1.1 1.1>1.0"},
        {"newest with a step leading on",
         "[PatchHistory]\nPatchNum=2\nVersionNow=1.1\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n"
         "[Patch_1]\nVersionFrom=1.1\nVersionTo=1.2\n",
         "1.1", true, ""},
        {"malformed version off the chain",
         "[PatchHistory]\nPatchNum=2\nVersionNow=1.1\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n"
         "[Patch_1]\nVersionFrom=0.5\nVersionTo=..\\..\\x\n",
         "1.0", true, "1.0>1.1"},
        {"malformed version on the chain",
         "[PatchHistory]\nPatchNum=2\nVersionNow=1.1\n[Patch_0]\nVersionFrom=1.0\nVersionTo=a/b\n"
         "[Patch_1]\nVersionFrom=a/b\nVersionTo=1.1\n",
         "1.0", false, ""},
        {"cycle that misses the newest",
         "[PatchHistory]\nPatchNum=2\nVersionNow=1.1\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n"
         "[Patch_1]\nVersionFrom=1.1\nVersionTo=1.0\n",
         "1.0", false, "1.0>1.1 1.1>1.0"},
        {"gap before the newest",
         "[PatchHistory]\nPatchNum=2\nVersionNow=1.3\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n"
         "[Patch_1]\nVersionFrom=1.2\nVersionTo=1.3\n",
         "1.0", false, "1.0>1.1"},
        {"highest section wins",
         "[PatchHistory]\nPatchNum=4\nVersionNow=1.5\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n"
         "[Patch_3]\nVersionFrom=1.0\nVersionTo=1.5\n",
         "1.0", true, "1.0>1.5"},
        {"sections past PatchNum unread",
         "[PatchHistory]\nPatchNum=1\nVersionNow=1.1\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n"
         "[Patch_1]\nVersionFrom=1.1\nVersionTo=1.2\n",
         "1.0", true, "1.0>1.1"},
        {"empty VersionTo ignored",
         "[PatchHistory]\nPatchNum=2\nVersionNow=1.1\n[Patch_0]\nVersionFrom=1.0\nVersionTo=\n"
         "[Patch_1]\nVersionFrom=1.0\nVersionTo=1.1\n",
         "1.0", true, "1.0>1.1"},
        {"version leaving its folder",
         "[PatchHistory]\nPatchNum=1\nVersionNow=1.1\n[Patch_0]\nVersionFrom=1.0\nVersionTo=..\\..\\x\n",
         "1.0", false, ""},
    };
    for (const Row& row : rows) {
        WriteHistory(row.history);
        // A new object for each row, so that neither steps nor a version carry over from the row
        // before.
        ProcedureGamePatch patch;
        patch.Init(nullptr, "missing.ini");
        // Set by hand in place of ParseVersionNow, which would read it from GameInfo.ini.
        patch.m_strLocalVersion = row.local;
        EXPECT_EQ(patch.ParseAllPatchList(), row.ok) << row.name;
        // A failed row with an empty expected chain leaves the chain unchecked, because the test
        // does not fix what a refused history leaves behind. "gap before the newest" fails too,
        // but names the part that was built, 1.0>1.1, and is compared.
        if (row.ok || !std::string(row.chain).empty()) {
            EXPECT_EQ(Chain(patch), row.chain) << row.name;
        }
    }
}

// PatchNum is the largest 32-bit signed number, so trying each section number in turn would take
// far too long. The history also shows how section names match: [patch_1] counts as section 1
// despite its small letter, while [Patch_01] does not, or its step 1.2>9 would change the chain.
TEST(ParseAllPatchList, AHugePatchCountReadsOnlyTheSectionsPresent) {
    WriteHistory(
        "[PatchHistory]\nPatchNum=2147483647\nVersionNow=1.2\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n"
        "[patch_1]\nVersionFrom=1.1\nVersionTo=1.2\n[Patch_01]\nVersionFrom=1.2\nVersionTo=9\n");
    ProcedureGamePatch patch;
    patch.Init(nullptr, "missing.ini");
    patch.m_strLocalVersion = "1.0";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(patch.ParseAllPatchList());
    // A generous limit: it tells a parse bounded by the file's sections from one bounded by
    // PatchNum, and is no measure of speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(Chain(patch), "1.0>1.1 1.1>1.2");
}

// A step's folder is the base URL followed by \AutoPatch\AutoPatch_from_to, built separately for
// each source. The two bases differ in their host, p and q, so that a mix-up between them would
// show.
TEST(ParseAllPatchList, StepFoldersFollowTheThreeSources) {
    WriteHistory("[PatchHistory]\nPatchNum=1\nVersionNow=2\n[Patch_0]\nVersionFrom=1\nVersionTo=2\n");
    ProcedureGamePatch patch;
    patch.Init(nullptr, "missing.ini");
    patch.SetUrl("http://p/U");
    patch.SetBackUrl2("http://q/U");
    patch.m_strLocalVersion = "1";
    ASSERT_TRUE(patch.ParseAllPatchList());
    ASSERT_EQ(patch.m_vecPatchChain.size(), 1u);
    EXPECT_EQ(patch.m_vecPatchChain[0].strStepUrl, "http://p/U\\AutoPatch\\AutoPatch_1_2");
    EXPECT_EQ(patch.m_vecPatchChain[0].strStepBackUrl2, "http://q/U\\AutoPatch\\AutoPatch_1_2");
}

// One object parses two histories. The step 2.0>2.1 stands in the first one alone, so if it
// survived the second parse, the local version 2.0 would find it and the chain would not be empty.
TEST(ParseAllPatchList, StepsOfAnEarlierHistoryDoNotJoinTheNextChain) {
    ProcedureGamePatch patch;
    patch.Init(nullptr, "missing.ini");
    WriteHistory(
        "[PatchHistory]\nPatchNum=2\nVersionNow=1.1\n[Patch_0]\nVersionFrom=1.0\nVersionTo=1.1\n"
        "[Patch_1]\nVersionFrom=2.0\nVersionTo=2.1\n");
    patch.m_strLocalVersion = "1.0";
    ASSERT_TRUE(patch.ParseAllPatchList());

    WriteHistory("[PatchHistory]\nPatchNum=1\nVersionNow=1.2\n[Patch_0]\nVersionFrom=1.1\nVersionTo=1.2\n");
    patch.m_strLocalVersion = "2.0";
    ASSERT_TRUE(patch.ParseAllPatchList());
    EXPECT_EQ(Chain(patch), "");
}

// Goes through the three states in turn on one object: no file, a file without a version, and a
// file with one. The order matters, since the sandbox file stays once it is written.
TEST(ParseVersionNow, NeedsAGameInfoWithAVersion) {
    ProcedureGamePatch patch;
    patch.Init(nullptr, "missing.ini");
    EXPECT_FALSE(patch.ParseVersionNow());  // no ..\GameInfo.ini

    velmora::test::WriteSandboxFile("GameInfo.ini", "[FileList]\nFileCount=0\n");
    EXPECT_FALSE(patch.ParseVersionNow());  // no version in it

    velmora::test::WriteSandboxFile("GameInfo.ini", "[Version]\nVersion=3.1.4\n");
    ASSERT_TRUE(patch.ParseVersionNow());
    EXPECT_EQ(patch.m_strLocalVersion, "3.1.4");
}

}  // namespace
