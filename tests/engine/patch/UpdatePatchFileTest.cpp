// One patch step end to end: files checked one by one, the exact messages to the owner window,
// every failure code, and hostile packages that must leave the game folder as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/core/FreeSpace.h"
#include "engine/patch/KoPatchUser.h"
#include "engine/patch/KoPatcher_xdelta.h"
#include "engine/patch/PatchMessages.h"
#include "tests/engine/patch/PatchTestSupport.h"
#include "tests/fixtures/packages/ChunkTags.h"
#include "tests/fixtures/packages/LzmaBlockWriter.h"

using namespace velmora::fixtures;
using namespace velmora::test;
namespace fs = std::filesystem;

namespace {

// Both are relative to the current folder, where the engine also makes its TempUpdata.
const std::string kGame = "game";
const std::string kStep = "step";

using Snapshot = std::map<std::string, std::string>;

// Content by relative path, for comparing the game folder before and after a run. Only regular
// files count, so a new empty folder would not show.
Snapshot TakeSnapshot(const std::string& folder) {
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).generic_string()] = ReadFile(entry.path().string());
        }
    }
    return files;
}

// A tagged diff made by the engine's own writer.
std::string MakeDiff(const std::string& oldContent, const std::string& newContent) {
    WriteFile("diffwork/old", oldContent);
    WriteFile("diffwork/new", newContent);
    fs::remove("diffwork/diff");
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(KoPatcher_xdelta::Instance()->MakePatch("diffwork/old", "diffwork/new", "diffwork/diff"), 0);
    std::string diff = ReadFile("diffwork/diff");
    fs::remove_all("diffwork");
    return diff;
}

// The random contents come from fixed seeds, so each Game object holds the same bytes, and
// different seeds keep the files unrelated to each other.
struct Game {
    std::string whole = RandomBytes(40000, 11);
    std::string diffOld = RandomBytes(200000, 12);
    std::string gone = "to be deleted";
    std::string keep = "untouched";
};

// The version must match the step's starting version letter for letter. Files are only added, so
// callers that run several cases clear the folder first.
void WriteGame(const Game& game) {
    WriteGameInfo(kGame, "v1.0");
    WriteFile(kGame + "/whole.bin", game.whole);
    WriteFile(kGame + "/data/diff.bin", game.diffOld);
    WriteFile(kGame + "/gone.bin", game.gone);
    WriteFile(kGame + "/keep.bin", game.keep);
}

// What the game folder must hold after FullStep. diffNew is empty until FullStep fills it in, so
// it must not be read earlier.
struct Expected {
    // 500000 bytes, which take at least five blocks of 100000. The random part hardly compresses
    // and the run of one letter compresses very well, so the blocks differ greatly in packed size.
    std::string newLzma = RandomBytes(300000, 21) + std::string(200000, 'n');
    std::string newPlain = "a small new file";
    std::string whole = RandomBytes(50000, 22);
    std::string diffNew;
    std::string gameInfo = "[Version]\nVersion=2.0\n[FileList]\nFileCount=0\n";
};

// The step of the main test: two packages with new, updated (whole and diff), deleted and ignored
// files, in the order of their file lines.
std::vector<PackageSpec> FullStep(const Game& game, Expected& expected) {
    // Replaces 3000 bytes with as many others, so old and new file both have 200000 bytes.
    expected.diffNew = game.diffOld;
    expected.diffNew.replace(5000, 3000, RandomBytes(3000, 23));
    PackageSpec first{"p0.zip", {}, {}, {}};
    // The stored bytes take three forms: tagged LZMA blocks, the file as it is, and a diff.
    first.entries = {
        {"new\\lzma.bin",
         EncodeLzmaBlockFile(AddChunkTags(expected.newLzma, kCopyTag), {.blockSize = 100000})},
        {"whole.bin", expected.whole},
        {"data\\diff.bin", MakeDiff(game.diffOld, expected.diffNew)},
        {"GameInfo.ini", expected.gameInfo},
    };
    // The MD5 of a line is that of the finished file, not of the stored bytes. Both kinds of
    // update have the same op; here only the diff carries the old file's MD5 as well.
    first.files = {
        {"new\\lzma.bin", PATCH_FILE_NEW, Md5Hex(expected.newLzma), ""},
        {"whole.bin", PATCH_FILE_UPDATE, Md5Hex(expected.whole), ""},
        {"data\\diff.bin", PATCH_FILE_UPDATE, Md5Hex(expected.diffNew), Md5Hex(game.diffOld)},
        {"gone.bin", PATCH_FILE_DELETE, "", ""},
        {"GameInfo.ini", PATCH_FILE_UPDATE, Md5Hex(expected.gameInfo), ""},
    };
    PackageSpec second{"p1.zip", {}, {}, {}};
    second.entries = {{"plain.txt", expected.newPlain}};
    // Op 4 is neither new, update nor delete, and other.bin has no entry in the package. The line
    // must change nothing, yet it still counts in totals and progress.
    second.files = {
        {"plain.txt", PATCH_FILE_NEW, Md5Hex(expected.newPlain), ""},
        {"other.bin", 4, "", ""},
    };
    return {first, second};
}

// Uses a new KoPatchUser for each run, so no state passes from one step to the next. Both folders
// have to be set before UpdatePatchFile.
int RunStep(const std::string& infoFile, plat::HWND owner) {
    KoPatchUser user(owner);
    user.SetPatchInfo(infoFile, kStep);
    user.m_strGameDir = kGame;
    return user.UpdatePatchFile();
}

// Builds the full message sequence of a successful step from its packages alone. Unzipping reports
// once per package, then analysis and copying each report once per file line, in the same order.
// For FullStep, with 2 packages and 7 lines, that makes 59 messages.
std::vector<RecordedMessage> ExpectedMessages(const std::vector<PackageSpec>& packages) {
    std::vector<RecordedMessage> m;
    // Only the two totals messages pass a number of steps; the others keep -1, the default of a
    // recorded message.
    auto add = [&m](plat::UINT message, plat::WPARAM w, plat::LPARAM l, std::string text = {},
                    int steps = -1) {
        m.push_back({message, w, l, std::move(text), steps});
    };
    // Lines are numbered across package borders, so the first line of the second package follows
    // the last line of the first.
    std::vector<std::string> paths;
    for (const PackageSpec& package : packages) {
        for (const FileLine& file : package.files) {
            paths.push_back(file.path);
        }
    }
    const int files = static_cast<int>(paths.size());
    const int count = static_cast<int>(packages.size());
    add(WM_PATCH_UPDATE_START, 0, 0);
    // The first total covers unzipping and analysis together, 7 + 2 = 9 for FullStep. The second
    // one covers only the copying, 7.
    add(WM_PATCH_PHASE_TOTALS, 0, 0, {}, files + count);
    // Unzipping is announced twice at position 0, first without a total and then with the number
    // of packages.
    add(WM_PATCH_UNZIP, 0, 0);
    add(WM_PATCH_UNZIP, 0, count);
    for (int s = 1; s <= count; ++s) {
        add(WM_PATCH_FILE_NAME, 0, 0, packages[s - 1].name);
        add(WM_PATCH_STEP, 0, s);
        add(WM_PATCH_UNZIP, s, count);
    }
    add(WM_PATCH_ANALYSE_START, 0, 0);
    // The opening analysis message carries the number of packages as its position, 2 of 7 for
    // FullStep, and the loop then counts from 1. The copy phase opens at 0 instead.
    add(WM_PATCH_ANALYSE_PROGRESS, count, files);
    for (int s = 1; s <= files; ++s) {
        add(WM_PATCH_FILE_NAME, 0, 0, paths[s - 1]);
        // The step number starts again at 1 here, although the total sent before covers both
        // phases.
        add(WM_PATCH_STEP, 0, s);
        add(WM_PATCH_ANALYSE_PROGRESS, s, files);
    }
    add(WM_PATCH_PHASE_TOTALS, 0, 0, {}, files);
    add(WM_PATCH_COPY_START, 0, 0);
    add(WM_PATCH_COPY_PROGRESS, 0, files);
    for (int s = 1; s <= files; ++s) {
        add(WM_PATCH_FILE_NAME, 0, 0, paths[s - 1]);
        add(WM_PATCH_STEP, 0, s);
        add(WM_PATCH_COPY_PROGRESS, s, files);
    }
    add(WM_PATCH_CLEANUP, 1, 0);
    add(WM_PATCH_UPDATE_DONE, 0, 0);
    return m;
}

// Compares the descriptions as text, so a failure shows both messages in readable form.
void ExpectMessages(const std::vector<RecordedMessage>& actual,
                    const std::vector<RecordedMessage>& expected) {
    // Runs to the longer of the two lists, so a missing or surplus message shows up against
    // "(none)".
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        std::string got = i < actual.size() ? Describe(actual[i]) : "(none)";
        std::string want = i < expected.size() ? Describe(expected[i]) : "(none)";
        // Stops at the first difference, since one lost message would shift all the later ones.
        ASSERT_EQ(got, want) << "message " << i;
    }
}

TEST(UpdatePatchFile, AppliesOneStepFileByFileWithItsMessages) {
    Game game;
    WriteGame(game);
    // Files left in the work folder must neither disturb the step nor survive it.
    WriteFile("TempUpdata/leftover/old.bin", "left by an interrupted update");
    Expected expected;
    // Fills in expected.diffNew, so it has to run before the wanted files are listed.
    std::vector<PackageSpec> packages = FullStep(game, expected);
    std::string info = WritePatchStep(kStep, "v1.0", "2.0", packages);

    MessageRecorder recorder;
    ASSERT_EQ(RunStep(info, recorder.Window()), KP_USER_SUCCESS);

    Snapshot after = TakeSnapshot(kGame);
    Snapshot want = {
        {"GameInfo.ini", expected.gameInfo}, {"new/lzma.bin", expected.newLzma},
        {"whole.bin", expected.whole},       {"data/diff.bin", expected.diffNew},
        {"plain.txt", expected.newPlain},    {"keep.bin", game.keep},
    };
    // Checked before the contents: it catches extra files, such as a gone.bin that was not
    // deleted, and after[path] below would add an empty entry for a missing file.
    ASSERT_EQ(after.size(), want.size());
    for (const auto& [path, content] : want) {
        EXPECT_TRUE(after[path] == content) << path;
    }
    EXPECT_FALSE(Exists("TempUpdata"));
    // A step that succeeds removes its own folder as well as the work folder. A failed one keeps
    // it, as the failure tests check.
    EXPECT_FALSE(Exists(kStep));
    ExpectMessages(recorder.messages, ExpectedMessages(packages));
}

// The owner window is optional: the same step must succeed when there is nobody to notify.
TEST(UpdatePatchFile, WorksTheSameWithoutAnOwnerWindow) {
    Game game;
    WriteGame(game);
    Expected expected;
    std::string info = WritePatchStep(kStep, "v1.0", "2.0", FullStep(game, expected));
    ASSERT_EQ(RunStep(info, nullptr), KP_USER_SUCCESS);
    EXPECT_TRUE(ReadFile(kGame + "/data/diff.bin") == expected.diffNew);
    EXPECT_FALSE(Exists(kGame + "/gone.bin"));
}

// What reaches the game is decided by the file lines, not by the zip: x.bin is unpacked but no
// line names it, so it goes away with the work folder.
TEST(UpdatePatchFile, AStepWithoutFileLinesOnlyUnzipsAndCleansUp) {
    WriteGameInfo(kGame, "v1.0");
    std::string info = WritePatchStep(kStep, "v1.0", "2.0", {{"p.zip", {{"x.bin", "x"}}, {}, {}}});
    ASSERT_EQ(RunStep(info, nullptr), KP_USER_SUCCESS);
    EXPECT_FALSE(Exists(kStep));
    EXPECT_FALSE(Exists(kGame + "/x.bin"));
}

// Each row prepares a step that fails before anything reaches the game folder.
struct FailureCase {
    const char* name;
    int code;
    std::function<std::string(const Game&)> prepare;  // returns the description's file name
};

// One package with one entry and the line that belongs to it. stored is what the zip holds and
// md5New describes the decoded file, so a test can make the two disagree.
PackageSpec OneFile(const std::string& path, int op, const std::string& stored, const std::string& md5New,
                    const std::string& md5Old = "") {
    return {"p.zip", {{path, stored}}, {{path, op, md5New, md5Old}}, {}};
}

std::vector<FailureCase> FailureCases() {
    // The rows capture these strings by value, because their functions run after this one has
    // returned.
    const std::string content = "new content";
    const std::string md5 = Md5Hex(content);
    return {
        {"game version differs in letter case", KP_USER_VERSION_MISMATCH,
         [=](const Game&) { return WritePatchStep(kStep, "V1.0", "2.0", {}); }},
        {"description missing", KP_USER_FILE_ERROR,
         [](const Game&) { return std::string("patchinfo_none.ini"); }},
        {"package missing", KP_USER_FILE_ERROR,
         [=](const Game&) {
             // The package is written first and then removed, so the description still names it
             // with its right MD5.
             std::string info = WritePatchStep(kStep, "v1.0", "2.0", {OneFile("a.bin", 1, content, md5)});
             fs::remove(kStep + "/p.zip");
             return info;
         }},
        {"package name leaves the step folder", KP_USER_FILE_ERROR,
         [=](const Game&) {
             PackageSpec package = OneFile("a.bin", 1, content, md5);
             package.name = "..\\p.zip";
             // The package's path leads through the step folder and out again, so that folder has
             // to exist before the package is written.
             fs::create_directories(kStep);
             return WritePatchStep(kStep, "v1.0", "2.0", {package});
         }},
        {"description unreadable", KP_USER_INFO_ERROR,
         [](const Game&) {
             // A folder with the description's name exists but cannot be read as a file, which
             // gives a different code from a missing description.
             fs::create_directories(kStep + "/patchinfo_v1.0_2.0.ini");
             return std::string("patchinfo_v1.0_2.0.ini");
         }},
        {"game folder without GameInfo.ini", KP_USER_NO_GAMEINFO,
         [=](const Game&) {
             // A missing GameInfo.ini has its own code. One that exists but cannot be read, as in
             // the row with a folder in its place, counts as an analysis error.
             fs::remove(kGame + "/GameInfo.ini");
             return WritePatchStep(kStep, "v1.0", "2.0", {});
         }},
        {"package MD5 cannot be made", KP_USER_MD5_MAKE_ERROR,
         [=](const Game&) {
             PackageSpec package = OneFile("a.bin", 1, content, md5);
             package.md5Override = "00000000000000000000000000000000";
             std::string info = WritePatchStep(kStep, "v1.0", "2.0", {package});
             fs::remove(kStep + "/p.zip");
             // A folder in the package's place passes as present, but no MD5 can be made of it.
             fs::create_directories(kStep + "/p.zip");
             return info;
         }},
        {"package MD5 written in lower case", KP_USER_MD5_MISMATCH,
         [=](const Game&) {
             // A first run makes the zip, so that its MD5 can be taken. The second writes the same
             // package again with that digest in lower case, which is the only thing wrong with
             // it: digests are compared by case.
             WritePatchStep(kStep, "v1.0", "2.0", {OneFile("a.bin", 1, content, md5)});
             PackageSpec package = OneFile("a.bin", 1, content, md5);
             std::string lower = Md5Hex(ReadFile(kStep + "/p.zip"));
             for (char& c : lower) {
                 c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
             }
             package.md5Override = lower;
             return WritePatchStep(kStep, "v1.0", "2.0", {package});
         }},
        {"package is not a zip", KP_USER_UNZIP_ERROR,
         [=](const Game&) {
             PackageSpec package = OneFile("a.bin", 1, content, md5);
             package.entries.clear();
             package.md5Override = Md5Hex("not a zip");
             // The description already holds the MD5 of the text written next, so the file passes
             // the digest check and fails only at unzipping.
             std::string info = WritePatchStep(kStep, "v1.0", "2.0", {package});
             WriteFile(kStep + "/p.zip", "not a zip");
             return info;
         }},
        {"zip entry with an absolute name", KP_USER_UNZIP_ERROR,
         [=](const Game&) {
             // The name points into the current folder, where the test looks for evil.bin
             // afterwards.
             PackageSpec package = OneFile("a.bin", 1, content, md5);
             package.entries.push_back({(fs::current_path() / "evil.bin").string(), "evil"});
             return WritePatchStep(kStep, "v1.0", "2.0", {package});
         }},
        {"zip entry leaving the folder", KP_USER_UNZIP_ERROR,
         [=](const Game&) {
             PackageSpec package = OneFile("a.bin", 1, content, md5);
             package.entries.push_back({"..\\..\\game\\keep.bin", "evil"});
             return WritePatchStep(kStep, "v1.0", "2.0", {package});
         }},
        {"file line leaving the game folder", KP_USER_ANALYSIS_ERROR,
         [=](const Game&) {
             return WritePatchStep(kStep, "v1.0", "2.0", {OneFile("..\\escape.bin", 1, content, md5)});
         }},
        {"file line with an absolute path", KP_USER_ANALYSIS_ERROR,
         [=](const Game&) {
             return WritePatchStep(kStep, "v1.0", "2.0", {OneFile("C:\\x.bin", 1, content, md5)});
         }},
        {"GameInfo.ini unreadable", KP_USER_ANALYSIS_ERROR,
         [=](const Game&) {
             fs::remove(kGame + "/GameInfo.ini");
             fs::create_directories(kGame + "/GameInfo.ini");
             return WritePatchStep(kStep, "v1.0", "2.0", {});
         }},
        {"entry missing from the package", KP_USER_ANALYSIS_ERROR,
         [=](const Game&) {
             // The package is a valid zip with the right content, but under a name that no file
             // line asks for.
             PackageSpec package = OneFile("a.bin", 1, content, md5);
             package.entries = {{"other.bin", content}};
             return WritePatchStep(kStep, "v1.0", "2.0", {package});
         }},
        {"new file with the wrong MD5", KP_USER_ANALYSIS_ERROR,
         [=](const Game&) {
             return WritePatchStep(kStep, "v1.0", "2.0", {OneFile("a.bin", 1, content, Md5Hex("x"))});
         }},
        {"huge declared unpacked size", KP_USER_ANALYSIS_ERROR,
         [=](const Game&) {
             std::string container = EncodeLzmaBlockFile(content);
             // The block claims to unpack to 4294967040 bytes, while its real content has 11. The
             // MD5 in the line is right, so only the declared size can make the step fail.
             SetLzmaBlockSizes(container, 0, 0xFFFFFF00u, static_cast<uint32_t>(container.size()));
             return WritePatchStep(kStep, "v1.0", "2.0", {OneFile("a.bin", 1, container, md5)});
         }},
        {"truncated LZMA block", KP_USER_ANALYSIS_ERROR,
         [=](const Game&) {
             std::string container = EncodeLzmaBlockFile(RandomBytes(5000, 1));
             // Cuts 20 bytes off the end of the block, so its data stops before the block is
             // complete.
             container.resize(container.size() - 20);
             return WritePatchStep(kStep, "v1.0", "2.0", {OneFile("a.bin", 1, container, md5)});
         }},
        {"diff whose old MD5 is not the installed file's", KP_USER_ANALYSIS_ERROR,
         [=](const Game& game) {
             // The diff fits the installed file and gives the right result; only the old MD5 in
             // the line is wrong.
             std::string diff = MakeDiff(game.whole, content);
             return WritePatchStep(kStep, "v1.0", "2.0",
                                   {OneFile("whole.bin", 2, diff, md5, Md5Hex("other"))});
         }},
        {"diff made against another source", KP_USER_ANALYSIS_ERROR,
         [=](const Game& game) {
             // Here the old MD5 does match the installed file, so that check passes. The diff was
             // made from another file of the same size, and the mistake can only show when it is
             // applied.
             std::string otherSource = RandomBytes(game.whole.size(), 99);
             std::string target = otherSource;
             target.replace(100, 5, "12345");
             std::string diff = MakeDiff(otherSource, target);
             return WritePatchStep(kStep, "v1.0", "2.0",
                                   {OneFile("whole.bin", 2, diff, Md5Hex(target), Md5Hex(game.whole))});
         }},
        {"diff for a file missing from the game", KP_USER_ANALYSIS_ERROR,
         [=](const Game& game) {
             // The diff and both digests are valid, but the game has no absent.bin to apply them
             // to.
             std::string diff = MakeDiff(game.whole, content);
             return WritePatchStep(kStep, "v1.0", "2.0",
                                   {OneFile("absent.bin", 2, diff, md5, Md5Hex(game.whole))});
         }},
    };
}

TEST(UpdatePatchFile, FailsCleanlyWithTheGameFolderUnchanged) {
    for (const FailureCase& c : FailureCases()) {
        // Rows may delete game files or put folders in their place, so each one starts from new
        // folders.
        fs::remove_all(kGame);
        fs::remove_all(kStep);
        Game game;
        WriteGame(game);
        std::string info = c.prepare(game);
        // Taken after prepare, because some rows change the game folder themselves.
        Snapshot before = TakeSnapshot(kGame);
        MessageRecorder recorder;
        EXPECT_EQ(RunStep(info, recorder.Window()), c.code) << c.name;
        EXPECT_TRUE(TakeSnapshot(kGame) == before) << c.name;
        ASSERT_FALSE(recorder.messages.empty()) << c.name;
        // A failed step ends with one message that carries the same code as the return value, and
        // nothing follows it.
        EXPECT_EQ(Describe(recorder.messages.back()),
                  Describe({WM_PATCH_UPDATE_FAILED, 0, static_cast<plat::LPARAM>(c.code), {}, -1}))
            << c.name;
        // The step folder stays after a failure. The row with the missing description never
        // creates one, hence the exception.
        EXPECT_TRUE(Exists(kStep) || std::string(c.name) == "description missing") << c.name;
        // Whatever was unzipped or decoded for the failed step is gone with it.
        EXPECT_FALSE(Exists("TempUpdata")) << c.name;
        EXPECT_FALSE(Exists("evil.bin") || Exists("escape.bin")) << c.name;
    }
}

TEST(UpdatePatchFile, AnEntryDecodingPastTheFreeSpaceReserveFailsTheStep) {
    // A few kilobytes of blocks that unpack to 1 MiB of zeros each, with the right MD5: only the
    // room on the volume can stop it.
    const std::string zeros(1 << 20, '\0');
    std::string container;
    // Blocks written one after another form one file, here 16 MiB once unpacked.
    for (int i = 0; i < 16; ++i) {
        container += EncodeLzmaBlock(zeros);
    }
    std::string content;
    for (int i = 0; i < 16; ++i) {
        content += zeros;
    }
    Game game;
    WriteGame(game);
    std::string info =
        WritePatchStep(kStep, "v1.0", "2.0", {OneFile("bomb.bin", 1, container, Md5Hex(content))});
    Snapshot before = TakeSnapshot(kGame);
    // The volume has 3 MiB beyond the reserve and loses what the decode writes.
    constexpr int64_t kRoom = 3 << 20;
    int64_t mostWritten = 0;
    // RunStep makes its own KoPatchUser, so the test needs one of its own to set the free-space
    // query on.
    KoPatchUser user(nullptr);
    user.SetPatchInfo(info, kStep);
    user.m_strGameDir = kGame;
    // Stands in for the volume: free space is the reserve plus 3 MiB, less what has been written
    // to the decoded file so far. The error_code overload is used because the file may not exist
    // yet when the engine asks.
    user.SetFreeSpaceQuery([&](const std::string&) {
        std::error_code error;
        const auto written = fs::file_size("TempUpdata/bomb.bin", error);
        // Keeps the highest size seen, so the value outlives the removal of the file and can be
        // checked after the run.
        mostWritten = std::max(mostWritten, error ? int64_t{0} : static_cast<int64_t>(written));
        return kMinimumFreeSpace + kRoom - mostWritten;
    });
    EXPECT_EQ(user.UpdatePatchFile(), KP_USER_ANALYSIS_ERROR);
    // Three blocks of 1 MiB bring the free space down to exactly the reserve. The fourth would go
    // below it, so decoding must stop before writing it.
    EXPECT_EQ(mostWritten, kRoom);
    EXPECT_TRUE(TakeSnapshot(kGame) == before);
    EXPECT_FALSE(Exists("TempUpdata"));
}

// Once copying has begun, a failure does not undo the files already done: in the first row
// whole.bin stays replaced although the next line fails.
TEST(UpdatePatchFile, CopyPhaseFailuresStopAtTheFailingFile) {
    struct Case {
        const char* name;
        int code;
        std::function<void()> arrange;
        std::vector<FileLine> lines;
        bool firstReplaced;
    };
    const std::string content = "replacement";
    // In the lines, op 1 is a new file, 2 an update and 3 a deletion. The last column tells
    // whether whole.bin has its new content after the failure.
    std::vector<Case> cases = {
        {"deleting an absent file",
         KP_USER_FILE_ERROR,
         [] {},
         {{"whole.bin", 2, Md5Hex(content), ""}, {"absent.bin", 3, "", ""}},
         true},
        {"whole update of a file missing from the game",
         KP_USER_FILE_ERROR,
         [] {},
         {{"absent.bin", 2, Md5Hex(content), ""}},
         false},
        {"update of a read-only file",
         KP_USER_FILE_ERROR,
         [] { fs::permissions(kGame + "/whole.bin", fs::perms::owner_write, fs::perm_options::remove); },
         {{"whole.bin", 2, Md5Hex(content), ""}},
         false},
        {"deleting a read-only file",
         KP_USER_FILE_ERROR,
         [] { fs::permissions(kGame + "/gone.bin", fs::perms::owner_write, fs::perm_options::remove); },
         {{"gone.bin", 3, "", ""}},
         false},
        {"new file where a folder stands",
         KP_USER_MOVE_ERROR,
         [] { fs::create_directories(kGame + "/dir.bin/x"); },
         {{"dir.bin", 1, Md5Hex(content), ""}},
         false},
    };
    for (const Case& c : cases) {
        fs::remove_all(kGame);
        fs::remove_all(kStep);
        Game game;
        WriteGame(game);
        c.arrange();
        PackageSpec package{"p.zip", {}, c.lines, {}};
        // Each line gets an entry with the right content, so analysis passes and the failure comes
        // from the copy phase.
        for (const FileLine& line : c.lines) {
            package.entries.push_back({line.path, content});
        }
        std::string info = WritePatchStep(kStep, "v1.0", "2.0", {package});
        EXPECT_EQ(RunStep(info, nullptr), c.code) << c.name;
        // Checked for each row, so it also shows that a failure on another file left whole.bin
        // alone.
        EXPECT_EQ(ReadFile(kGame + "/whole.bin") == content, c.firstReplaced) << c.name;
        EXPECT_EQ(ReadFile(kGame + "/keep.bin"), game.keep) << c.name;
        EXPECT_FALSE(Exists("TempUpdata")) << c.name;
    }
}

// A file line marked as new overwrites a read-only file, while an update or a deletion of one
// fails, as the rows above show.
TEST(UpdatePatchFile, ANewFileReplacesAReadOnlyOne) {
    Game game;
    WriteGame(game);
    fs::permissions(kGame + "/keep.bin", fs::perms::owner_write, fs::perm_options::remove);
    std::string info =
        WritePatchStep(kStep, "v1.0", "2.0", {OneFile("keep.bin", 1, "fresh", Md5Hex("fresh"))});
    ASSERT_EQ(RunStep(info, nullptr), KP_USER_SUCCESS);
    EXPECT_EQ(ReadFile(kGame + "/keep.bin"), "fresh");
}

// Packages are unpacked in order into one folder, so the x.bin of b.zip overwrites that of a.zip.
// The line expects the MD5 of "from b", so the step would fail if the first one stayed.
TEST(UpdatePatchFile, TheLaterPackageEntryOfOneNameWins) {
    WriteGameInfo(kGame, "v1.0");
    PackageSpec first{"a.zip", {{"x.bin", "from a"}}, {}, {}};
    PackageSpec second{"b.zip", {{"x.bin", "from b"}}, {{"x.bin", 1, Md5Hex("from b"), ""}}, {}};
    std::string info = WritePatchStep(kStep, "v1.0", "2.0", {first, second});
    ASSERT_EQ(RunStep(info, nullptr), KP_USER_SUCCESS);
    EXPECT_EQ(ReadFile(kGame + "/x.bin"), "from b");
}

// Both lines share one unpacked file. If the first line used it up, the second would find nothing
// to copy, so the step must still succeed with the source needed twice.
TEST(UpdatePatchFile, TwoFileLinesOfOnePathBothFindTheirSource) {
    struct Row {
        const char* name;
        int op;
        const char* path;
    };
    const Row rows[] = {{"new file listed twice", PATCH_FILE_NEW, "x.bin"},
                        {"update listed twice", PATCH_FILE_UPDATE, "whole.bin"}};
    for (const Row& row : rows) {
        fs::remove_all(kGame);
        fs::remove_all(kStep);
        Game game;
        WriteGame(game);
        const std::string content = "listed twice";
        // The two packages differ only in their names, so the result is the same whichever line is
        // applied last.
        PackageSpec first{"a.zip", {{row.path, content}}, {{row.path, row.op, Md5Hex(content), ""}}, {}};
        PackageSpec second{"b.zip", {{row.path, content}}, {{row.path, row.op, Md5Hex(content), ""}}, {}};
        std::string info = WritePatchStep(kStep, "v1.0", "2.0", {first, second});
        EXPECT_EQ(RunStep(info, nullptr), KP_USER_SUCCESS) << row.name;
        EXPECT_EQ(ReadFile(kGame + "/" + row.path), content) << row.name;
        EXPECT_FALSE(Exists("TempUpdata")) << row.name;
    }
}

TEST(UpdatePatchFile, AbsentTrailingFileLinesCountAsFilesLeftAlone) {
    WriteGameInfo(kGame, "v1.0");
    PackageSpec package{"p.zip", {{"x.bin", "x"}}, {{"x.bin", PATCH_FILE_NEW, Md5Hex("x"), ""}}, {}};
    std::string info = WritePatchStep(kStep, "v1.0", "2.0", {package});
    // Edits the finished description so that it announces three file lines while it holds one. The
    // zip itself is untouched and its MD5 still fits.
    std::string text = ReadFile(kStep + "/" + info);
    const size_t line = text.find("Package0=p.zip,1,");
    // Replacing at npos would throw, so a changed layout of the description fails here with a
    // clear message.
    ASSERT_NE(line, std::string::npos);
    // Both texts have 17 characters and differ only in the count.
    text.replace(line, 17, "Package0=p.zip,3,");
    WriteFile(kStep + "/" + info, text);

    MessageRecorder recorder;
    ASSERT_EQ(RunStep(info, recorder.Window()), KP_USER_SUCCESS);
    EXPECT_EQ(ReadFile(kGame + "/x.bin"), "x");
    package.files.push_back({"", 0, "", ""});
    package.files.push_back({"", 0, "", ""});
    // The two absent lines are expected as files with an empty name. That gives 3 files and 1
    // package, so the totals are 4 and then 3.
    ExpectMessages(recorder.messages, ExpectedMessages({package}));
}

}  // namespace
