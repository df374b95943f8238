// The procedures end to end: trees made by the tree builder, served on 127.0.0.1, and each
// procedure run by the procedure-run driver in the launcher folder of an install folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Procedure/ProcedureMessages.h"
#include "engine/core/VersionRepairInfo.h"
#include "engine/patch/PatchMessages.h"
#include "platform/base/Process.h"
#include "tests/Procedure/EndToEndSupport.h"
#include "tests/fixtures/server/LoopbackServer.h"
#include "tools/tree-builder/TreeBuilder.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::DriverRun;
using velmora::test::FileSet;
using velmora::test::LoopbackServer;
using velmora::test::NoiseBytes;
using velmora::test::ReadFileSet;
using velmora::test::RunDriver;
using velmora::test::WriteFileSet;
using velmora::test::WriteLauncherIni;

// The base version that the other two are derived from. It holds the cases a package or a list
// could get wrong: a blank in a name, a file of size 0, files in sub-folders and one at the top.
// The noise is the same for the same seed, so a later call gives exactly the content that SetUp
// wrote, and tests can compare the install folder with it.
FileSet GameV1() {
    return {
        {"client/Velmora.exe", NoiseBytes(120000, 1)},
        {"client/data/a.dat", NoiseBytes(60000, 2)},
        {"client/data/b.dat", NoiseBytes(20000, 3)},
        {"client/data/with space.dat", "blank in the name\n"},
        {"client/empty.cfg", ""},
        {"readme.txt", "version one\n"},
    };
}

// The step from 1.0 to 2.0 has one change of each kind: a.dat gets 64 other bytes at offset 1000
// and keeps its size of 60000, readme.txt goes, and c.dat is new.
FileSet GameV2() {
    FileSet files = GameV1();
    files["client/data/a.dat"].replace(1000, 64, NoiseBytes(64, 20));
    files.erase("readme.txt");
    files["client/data/c.dat"] = NoiseBytes(30000, 21);
    return files;
}

// The step from 2.0 to 3.0 makes Velmora.exe longer (120000 to 125000 bytes), drops b.dat and adds
// a file in a new sub-folder. Six files remain, which is the record count the repair test expects.
FileSet GameV3() {
    FileSet files = GameV2();
    files["client/Velmora.exe"].append(NoiseBytes(5000, 30));
    files.erase("client/data/b.dat");
    files["client/data/sub/d.dat"] = NoiseBytes(10000, 31);
    return files;
}

// Makes the list of the files in `folder` and writes it enciphered, as a local GameInfo.ini. The
// error text is dropped, so a caller learns no more than that one of the two steps failed.
bool WriteList(const std::string& folder, const std::string& version, const std::string& listPath) {
    std::string text;
    std::string error;
    return velmora::tools::MakeFileListText(fs::absolute(folder).string(), version, &text, &error) &&
           velmora::tools::WriteListFile(listPath, text, true, &error);
}

// The lines of the launcher's log that hold `text`.
int CountLogLines(const fs::path& log, const std::string& text) {
    // A log that cannot be opened gives no lines and so counts as 0. A line that holds the text
    // twice counts once.
    std::ifstream in(log);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Each test builds the tree first, then starts the server, then runs the driver against the
// install folder. All paths are relative to the test's working folder and are made absolute where
// a tool or the server needs it. What one run leaves in "inst" is the starting state of the next
// run in the same test.
class ProcedureEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        WriteFileSet("versions/1.0", GameV1());
        WriteFileSet("versions/2.0", GameV2());
        WriteFileSet("versions/3.0", GameV3());
        fs::create_directories("srv");
        fs::create_directories(kLauncher);
    }

    // The tree of the three game versions (install page of 1.0) and, when given, a launcher.
    // Tests that set lzmaEndMark_ get LZMA blocks whose streams end with the end marker.
    void BuildTree(const std::string& launcherVersion = "", const std::string& launcherFolder = "") {
        velmora::tools::TreeSpec spec;
        // Read here and nowhere else, so a test must set lzmaEndMark_ before it calls BuildTree.
        spec.options.lzmaEndMark = lzmaEndMark_;
        spec.outputRoot = fs::absolute("srv").string();
        spec.launcherVersion = launcherVersion;
        spec.launcherFolder = launcherFolder.empty() ? "" : fs::absolute(launcherFolder).string();
        // Three versions give two patch steps, AutoPatch_1.0_2.0 and AutoPatch_2.0_3.0; several
        // tests name these folders.
        for (const char* version : {"1.0", "2.0", "3.0"}) {
            spec.gameVersions.push_back({version, fs::absolute(fs::path("versions") / version).string()});
        }
        // The install page stays at the oldest version, so that a fresh install has both patch
        // steps ahead of it.
        spec.installVersion = "1.0";
        std::string error;
        // In a helper a failed ASSERT leaves the helper alone; the test that called it goes on,
        // with the failure recorded.
        ASSERT_TRUE(velmora::tools::BuildUpdateTree(spec, nullptr, &error)) << error;
    }

    // A second call puts a new server in place of the old one. launcher.ini has to be written
    // after Start, when the base URL is known, and the call overwrites whatever URLs a test had
    // put there.
    void StartServer() {
        server_ = std::make_unique<LoopbackServer>(fs::absolute("srv"));
        ASSERT_NE(server_->Start(), 0);
        WriteLauncherIni(kLauncher, server_->BaseUrl(), server_->BaseUrl(), server_->BaseUrl());
    }

    // The game files of the install folder: everything but the launcher folder and GameInfo.ini.
    FileSet Client() const { return ReadFileSet("inst", {"Launcher"}, {"GameInfo.ini"}); }

    // The fallback text can equal no version, so a comparison with an expected version fails
    // visibly when the list is missing or unreadable.
    std::string LocalGameVersion() const {
        KoVersionRepairInfo info;
        return info.InputVersionOnly("inst/GameInfo.ini") ? info.m_strVersion : "<unreadable>";
    }

    // Brings an empty install folder to 3.0: the install gives 1.0 and a single patch run applies
    // both steps. The tree and the server must be there already.
    void InstallAndPatchToV3() {
        ASSERT_EQ(RunDriver("install", kLauncher).ProcedureIds().back(), WM_PROC_INSTALL_DONE);
        ASSERT_EQ(RunDriver("patch", kLauncher).ProcedureIds().back(), WM_PROC_PATCH_DONE);
        ASSERT_EQ(Client(), GameV3());
    }

    const fs::path kLauncher = "inst/Launcher";
    std::unique_ptr<LoopbackServer> server_;
    bool lzmaEndMark_ = false;
};

// One long scenario in which each part starts from the folder the part before left: install 1.0,
// patch to 3.0, patch again with nothing to do, damage the files, repair, and repair again with
// nothing to do.
TEST_F(ProcedureEndToEnd, InstallThenPatchChainThenRepair) {
    BuildTree();
    StartServer();

    // Asks for the progress messages, because the byte counts are checked further down.
    // ProcedureIds leaves them out, so the expected list of ids stays the same however many of
    // them arrive.
    const DriverRun install = RunDriver("install", kLauncher, {}, true);
    ASSERT_EQ(install.exitCode, 0);
    EXPECT_EQ(install.ProcedureIds(),
              (std::vector<plat::UINT>{WM_PROC_INSTALL_START, WM_PROC_NEW_VERSION, WM_PROC_CUR_VERSION,
                                       WM_PROC_INSTALL_TOTAL, WM_PROC_INSTALL_COUNT, WM_PROC_INSTALL_TIMER,
                                       WM_PROC_INSTALL_BYTES, WM_PROC_INSTALL_INDEX, WM_PROC_INSTALL_DONE}));
    EXPECT_EQ(install.Texts(WM_PROC_NEW_VERSION), std::vector<std::string>{"1.0"});
    // This message comes from the patch engine and is not among the ids that ProcedureIds returns,
    // so it is counted separately.
    EXPECT_EQ(install.Count(WM_PATCH_INSTALL_DONE), 1);
    // One package: its size is the total and, once it is in, the finished bytes; its index is 1.
    const uintmax_t package = fs::file_size("srv/InstallVersion/InstallPage_1.0/install_0.zip");
    // Sizes travel as text with six decimals, so a package of 1024 bytes would be "1024.000000".
    const std::string packageSize = std::to_string(package) + ".000000";
    EXPECT_EQ(install.Params(WM_PROC_INSTALL_TOTAL), std::vector<std::string>{"0 " + packageSize});
    EXPECT_EQ(install.Params(WM_PROC_INSTALL_COUNT), std::vector<std::string>{"0 1"});
    EXPECT_EQ(install.Params(WM_PROC_INSTALL_BYTES), std::vector<std::string>{"0 " + packageSize});
    EXPECT_EQ(install.Params(WM_PROC_INSTALL_INDEX), std::vector<std::string>{"0 1"});
    // Byte counts: received and size of the file in transfer, never past its size; the last
    // transfer is the package. The received count is a sample that the download job renews at
    // most once a second, so a package that arrives in pieces within a second may end on the
    // count of its first piece; that it came in whole is what WM_PROC_INSTALL_BYTES says above.
    std::vector<std::pair<uintmax_t, uintmax_t>> byteCounts;
    for (const std::string& counts : install.Params(WM_PROC_FILE_BYTES)) {
        // A line such as "500 1200" means 500 bytes received of 1200; the blank separates the two
        // numbers.
        const size_t blank = counts.find(' ');
        byteCounts.emplace_back(std::stoull(counts.substr(0, blank)), std::stoull(counts.substr(blank + 1)));
        EXPECT_LE(byteCounts.back().first, byteCounts.back().second) << counts;
    }
    ASSERT_FALSE(byteCounts.empty());
    EXPECT_EQ(byteCounts.back().second, package);
    EXPECT_GT(byteCounts.back().first, 0u);
    EXPECT_EQ(Client(), GameV1());
    EXPECT_EQ(LocalGameVersion(), "1.0");
    // A finished install removes its downloaded package folder.
    EXPECT_FALSE(fs::exists(kLauncher / "temp_game_install/InstallPage_1.0"));

    const DriverRun patch = RunDriver("patch", kLauncher);
    ASSERT_EQ(patch.exitCode, 0);
    // The messages of one patch step. The run repeats them for 1.0 to 2.0 and for 2.0 to 3.0, then
    // sends the two version messages once more, finds nothing left to apply and ends with
    // WM_PROC_PATCH_DONE: 2 + 7 + 7 + 3 = 19 ids.
    const std::vector<plat::UINT> step = {WM_PROC_NEW_VERSION, WM_PROC_CUR_VERSION, WM_PROC_PATCH_DOWNLOAD,
                                          WM_PROC_PATCH_TOTAL, WM_PROC_PATCH_COUNT, WM_PROC_PATCH_BYTES,
                                          WM_PROC_PATCH_INDEX};
    std::vector<plat::UINT> expected = {WM_PROC_PATCH_START, WM_PROC_PATCH_UPDATING};
    expected.insert(expected.end(), step.begin(), step.end());
    expected.insert(expected.end(), step.begin(), step.end());
    expected.insert(expected.end(), {WM_PROC_NEW_VERSION, WM_PROC_CUR_VERSION, WM_PROC_PATCH_DONE});
    EXPECT_EQ(patch.ProcedureIds(), expected);
    // During a step the new version is that step's target and not the newest one: the first line
    // says 2.0 although the history already leads to 3.0. The current version moves up after each
    // step, which shows that it is renewed between them.
    EXPECT_EQ(patch.Texts(WM_PROC_NEW_VERSION), (std::vector<std::string>{"2.0", "3.0", "3.0"}));
    EXPECT_EQ(patch.Texts(WM_PROC_CUR_VERSION), (std::vector<std::string>{"1.0", "2.0", "3.0"}));
    EXPECT_EQ(patch.Count(WM_PATCH_UPDATE_DONE), 2);
    EXPECT_EQ(Client(), GameV3());
    EXPECT_EQ(LocalGameVersion(), "3.0");

    // With the client at 3.0 the run ends right after the version messages, with a result of its
    // own instead of WM_PROC_PATCH_DONE.
    const DriverRun again = RunDriver("patch", kLauncher);
    EXPECT_EQ(again.ProcedureIds(), (std::vector<plat::UINT>{WM_PROC_PATCH_START, WM_PROC_NEW_VERSION,
                                                             WM_PROC_CUR_VERSION, WM_PROC_PATCH_NO_NEED}));

    // Damage: one file corrupted at its size, one deleted, one added and named by the local list
    // (as a file that an older version had brought).
    {
        // Opening for both reading and writing keeps the old content, so the eight bytes at offset
        // 500 are replaced in place. The size stays 125000 and the damage shows in the digest
        // alone.
        std::fstream exe("inst/client/Velmora.exe", std::ios::in | std::ios::out | std::ios::binary);
        exe.seekp(500);
        exe.write("XXXXXXXX", 8);
    }
    fs::remove("inst/client/data/c.dat");
    // Taken after the damage, so the local list made from it matches the damaged folder: it
    // records the digest of the broken Velmora.exe and has no c.dat. The repair can therefore find
    // both faults only by checking against the published list. extra.bin is in the local list but
    // not in the published one, which is what makes it a file to delete.
    FileSet damaged = Client();
    damaged["client/extra.bin"] = "not in version 3";
    WriteFileSet("damaged", damaged);
    std::ofstream("inst/client/extra.bin", std::ios::binary) << "not in version 3";
    ASSERT_TRUE(WriteList("damaged", "3.0", "inst/GameInfo.ini"));

    const DriverRun repair = RunDriver("repair", kLauncher);
    ASSERT_EQ(repair.exitCode, 0);
    const std::vector<plat::UINT> ids = repair.ProcedureIds();
    // Six ids are needed before the first five are compared and the last one is read.
    ASSERT_GE(ids.size(), 6u);
    EXPECT_EQ(std::vector<plat::UINT>(ids.begin(), ids.begin() + 5),
              (std::vector<plat::UINT>{WM_PROC_REPAIR_LAUNCHED, WM_PROC_REPAIR_START, WM_PROC_NEW_VERSION,
                                       WM_PROC_CUR_VERSION, WM_PROC_REPAIR_SCAN}));
    EXPECT_EQ(ids.back(), WM_PROC_REPAIR_DONE);
    // One file to delete (100 / 2), six records, checked in descending path order; the fourth
    // (c.dat, deleted) and the sixth (Velmora.exe, damaged) are fetched.
    EXPECT_EQ(repair.Params(WM_PROC_REPAIR_SCAN), std::vector<std::string>{"50 0"});
    EXPECT_EQ(repair.Params(WM_PROC_REPAIR_FILE_COUNT), std::vector<std::string>{"6 0"});
    // Names are compared by their bytes, where capital letters come before small ones. That puts
    // "client\Velmora.exe" below "client\data\..." and so last in descending order.
    EXPECT_EQ(repair.Texts(WM_PROC_REPAIR_FILE_NAME),
              (std::vector<std::string>{"client\\empty.cfg", "client\\data\\with space.dat",
                                        "client\\data\\sub\\d.dat", "client\\data\\c.dat",
                                        "client\\data\\a.dat", "client\\Velmora.exe"}));
    // Each text is "step file". An intact file goes from step 1 straight to step 4, as in "1 1",
    // "4 1"; a fetched one passes 2 and 3 as well, as in "1 4", "2 4", "3 4", "4 4". The closing
    // "4 6" is sent once more after the last file.
    EXPECT_EQ(repair.Params(WM_PROC_REPAIR_FILE_STEP),
              (std::vector<std::string>{"1 1", "4 1", "1 2", "4 2", "1 3", "4 3", "1 4", "2 4", "3 4", "4 4",
                                        "1 5", "4 5", "1 6", "2 6", "3 6", "4 6", "4 6"}));
    EXPECT_EQ(Client(), GameV3());
    // The local list is now the published one, byte for byte.
    EXPECT_EQ(ReadFileSet("inst", {"Launcher", "client"})["GameInfo.ini"],
              ReadFileSet("srv/GameVersion/Game_3.0")["GameInfo.ini"]);

    // With the published list in place and the files intact, a second repair finds nothing to do.
    EXPECT_EQ(RunDriver("repair", kLauncher).ProcedureIds().back(), WM_PROC_REPAIR_NO_NEED);
}

// Against launcher 1.0, version 2.0 changes Launcher.exe, keeps skin.bmp, drops old.bmp and adds
// new.bmp. It also brings a file under "client/", which must end up both in the launcher folder
// and in the game's client folder.
TEST_F(ProcedureEndToEnd, SelfPatchReplacesChangedFilesAndDeletesUnlistedOnes) {
    const FileSet launcherV1 = {
        {"Launcher.exe", NoiseBytes(40000, 50)},
        {"res/skin.bmp", NoiseBytes(8000, 51)},
        {"res/old.bmp", NoiseBytes(3000, 52)},
    };
    FileSet launcherV2 = launcherV1;
    launcherV2["Launcher.exe"] = NoiseBytes(41000, 53);
    launcherV2.erase("res/old.bmp");
    launcherV2["res/new.bmp"] = NoiseBytes(2000, 54);
    launcherV2["client/hotfix.txt"] = "copied into the game's client folder\n";
    WriteFileSet("launcher2", launcherV2);
    BuildTree("2.0", "launcher2");
    StartServer();

    // The installed launcher 1.0 with its own list.
    WriteFileSet("launcher1", launcherV1);
    // The files are written one by one because WriteFileSet makes its folder anew and would remove
    // the launcher.ini that StartServer has just written.
    for (const auto& [path, content] : launcherV1) {
        fs::create_directories((kLauncher / path).parent_path());
        std::ofstream(kLauncher / path, std::ios::binary) << content;
    }
    // The list is made from the separate copy in "launcher1", so that launcher.ini does not get
    // into it.
    ASSERT_TRUE(WriteList("launcher1", "1.0", (kLauncher / "GameInfo.ini").string()));

    const DriverRun first = RunDriver("self", kLauncher);
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.ProcedureIds().front(), WM_PROC_SELF_START);
    EXPECT_EQ(first.ProcedureIds().back(), WM_PROC_SELF_DONE);
    EXPECT_EQ(first.Texts(WM_PROC_NEW_VERSION), std::vector<std::string>{"2.0"});
    EXPECT_EQ(first.Texts(WM_PROC_CUR_VERSION), std::vector<std::string>{"1.0"});
    EXPECT_EQ(first.Count(WM_PROC_REPAIR_SCAN), 1);
    // Files are checked in descending path order.
    EXPECT_EQ(
        first.Texts(WM_PROC_REPAIR_FILE_NAME),
        (std::vector<std::string>{"res\\skin.bmp", "res\\new.bmp", "client\\hotfix.txt", "Launcher.exe"}));

    // Leaves out the work folders, the lists, the settings and the log; what remains must be
    // exactly the files of version 2.0, with res/old.bmp gone.
    const FileSet launcher =
        ReadFileSet(kLauncher, {"temp_launcher", "temp_d"}, {"GameInfo.ini", "launcher.ini", "Launch.log"});
    EXPECT_EQ(launcher, launcherV2);
    EXPECT_EQ(ReadFileSet("inst", {"Launcher"})["client/hotfix.txt"], launcherV2["client/hotfix.txt"]);

    const DriverRun second = RunDriver("self", kLauncher);
    // With the versions equal, the run ends before the scan for files to delete.
    EXPECT_EQ(second.ProcedureIds().back(), WM_PROC_SELF_NO_NEED);
    EXPECT_EQ(second.Count(WM_PROC_REPAIR_SCAN), 0);
}

TEST_F(ProcedureEndToEnd, PrimaryBaseAnswering404FallsBackToTheBackups) {
    BuildTree();
    StartServer();
    // Must follow StartServer, which writes three working URLs. Here the primary and the first
    // backup point to paths the server does not have, so the second backup has to deliver
    // everything.
    WriteLauncherIni(kLauncher, server_->BaseUrl() + "/gone", server_->BaseUrl() + "/gone2",
                     server_->BaseUrl());
    const DriverRun install = RunDriver("install", kLauncher);
    EXPECT_EQ(install.ProcedureIds().back(), WM_PROC_INSTALL_DONE);
    EXPECT_EQ(Client(), GameV1());
    // A successful install alone would not show that the primary was asked at all. The server's
    // record of requests does.
    bool primaryTried = false;
    for (const auto& request : server_->Requests()) {
        primaryTried = primaryTried || request.path == "/gone/InstallVersion/version";
    }
    EXPECT_TRUE(primaryTried);
}

TEST_F(ProcedureEndToEnd, PackageCorruptedInTransit) {
    BuildTree();
    struct Row {
        int corruptRequests;
        plat::UINT result;
        int md5Warnings;
    };
    // The package gets three tries. With two corrupted answers the third one is good, so the
    // install succeeds after two warnings; with 1000 each try is bad, and the third warning ends
    // the run as a failed download.
    const Row rows[] = {
        {2, WM_PROC_INSTALL_DONE, 2},
        {1000, WM_PROC_INSTALL_ERR_DOWN_PACKAGE, 3},
    };
    for (const Row& row : rows) {
        // Removes the log along with the installed game, so that the warnings are counted for this
        // row alone. StartServer then writes launcher.ini again.
        fs::remove_all("inst");
        StartServer();
        velmora::test::FaultRule corrupt;
        corrupt.corruptFirstRequests = row.corruptRequests;
        server_->SetRule("/InstallVersion/InstallPage_1.0/install_0.zip", corrupt);
        const DriverRun install = RunDriver("install", kLauncher);
        EXPECT_EQ(install.ProcedureIds().back(), row.result) << row.corruptRequests;
        const int warnings = CountLogLines(kLauncher / "Launch.log", "DownFile Md5 Warning");
        EXPECT_EQ(warnings, row.md5Warnings) << row.corruptRequests;
    }
    // Looks at what the last row left, the failed install: without an intact package no local list
    // is written.
    EXPECT_FALSE(fs::exists("inst/GameInfo.ini"));
}

// Two failures that come before any download: first a server that no longer answers, then a volume
// with too little free space.
TEST_F(ProcedureEndToEnd, ServerGoneAndFullVolumeFailWithoutTouchingTheClient) {
    BuildTree();
    StartServer();
    // launcher.ini still names the stopped server's address, so the run fails on its very first
    // fetch, the version.
    server_->Stop();
    const DriverRun gone = RunDriver("self", kLauncher);
    EXPECT_EQ(gone.ProcedureIds(),
              (std::vector<plat::UINT>{WM_PROC_SELF_START, WM_PROC_SELF_ERR_DOWN_VERSION}));

    // A new server starts with an empty record of requests, which is what lets the check below
    // show that the install asked for nothing.
    StartServer();
    const DriverRun full = RunDriver("install", kLauncher, {"--free-space", "1000000", "--answers", "1"});
    EXPECT_EQ(full.ProcedureIds(),
              (std::vector<plat::UINT>{WM_PROC_INSTALL_START, WM_PROC_INSTALL_ERR_DOWN_VERSION}));
    EXPECT_EQ(full.BoxCount(), 3);  // one per source
    EXPECT_TRUE(server_->Requests().empty());
    EXPECT_TRUE(Client().empty());
}

// Each row puts a text with "..\" parts where the client expects a version or a file path. The run
// must end with the error that belongs to that text, and the files around it must be the same as
// before.
TEST_F(ProcedureEndToEnd, HostileServerTextsLeaveTheFoldersUntouched) {
    lzmaEndMark_ = true;
    BuildTree();
    StartServer();
    // The client has to be at 3.0, because the patch row's step starts there; with another local
    // version the step would not be on the chain and its bad target would go unnoticed.
    InstallAndPatchToV3();
    std::ofstream("outside.txt") << "keep";
    // Takes in the game files, their list and outside.txt. The launcher folder is left out because
    // the runs write their log and downloads there.
    const FileSet before = ReadFileSet(".", {"srv", "versions", "inst/Launcher"});

    struct Row {
        const char* name;
        const char* procedure;
        std::string file;
        std::string content;
        bool encipher;
        plat::UINT result;
    };
    const Row rows[] = {
        {"list path leaving the root", "repair", "srv/GameVersion/Game_3.0/GameInfo.ini",
         "[Version]\nVersion=3.0\n[FileList]\nFileCount=1\nFile0=..\\..\\outside.txt,"
         "00000000000000000000000000000000,00000000,4,0\n",
         true, WM_PROC_REPAIR_ERR_CMP_GAMEINFO},
        {"patch version leaving its folder", "patch", "srv/AutoPatch/AutoPatch.ini",
         "[PatchHistory]\nPatchNum=1\nVersionNow=..\\..\\x\n[Patch_0]\nVersionFrom=3.0\nVersionTo=..\\.."
         "\\x\n",
         false, WM_PROC_PATCH_ERR_PATCH_FILE},
        {"install version leaving its folder", "install", "srv/InstallVersion/version", "..\\..\\x", false,
         WM_PROC_INSTALL_ERR_READ_VERSION},
    };
    // The server stays up throughout, so each run gets the file as it was last written to the
    // tree. Only the repair list is enciphered; the patch history and the install version are
    // plain text.
    for (const Row& row : rows) {
        std::string error;
        ASSERT_TRUE(velmora::tools::WriteListFile(row.file, row.content, row.encipher, &error)) << error;
        const DriverRun run = RunDriver(row.procedure, kLauncher);
        EXPECT_EQ(run.ProcedureIds().back(), row.result) << row.name;
        EXPECT_EQ(ReadFileSet(".", {"srv", "versions", "inst/Launcher"}), before) << row.name;
        BuildTree();  // restores the tree for the next row
    }
}

// Here the version names are fine and the bad path is a package name inside the step's own patch
// information. The run must stop while reading that information, with the client still as the
// install left it.
TEST_F(ProcedureEndToEnd, HostilePackageNameFailsTheStep) {
    BuildTree();
    StartServer();
    ASSERT_EQ(RunDriver("install", kLauncher).ProcedureIds().back(), WM_PROC_INSTALL_DONE);
    const FileSet before = ReadFileSet(".", {"srv", "versions", "inst/Launcher"});
    std::string error;
    ASSERT_TRUE(velmora::tools::WriteListFile("srv/AutoPatch/AutoPatch_1.0_2.0/patchinfo_1.0_2.0.ini",
                                              "[PatchVersion]\nVersionOld=1.0\nVersionNew=2.0\n[Packages]\n"
                                              "PackageNum=1\nPackage0=..\\..\\..\\evil.zip,1,10,"
                                              "00000000000000000000000000000000\n",
                                              true, &error));
    const DriverRun patch = RunDriver("patch", kLauncher);
    EXPECT_EQ(patch.ProcedureIds().back(), WM_PROC_PATCH_ERR_PATCH_INFO);
    EXPECT_EQ(ReadFileSet(".", {"srv", "versions", "inst/Launcher"}), before);
}

// Everything the step needs arrives intact, but the engine cannot update a file the game folder
// no longer holds: the run ends as a failed apply, and the step's packages stay for the next try.
TEST_F(ProcedureEndToEnd, AnEngineThatFailsAfterTheDownloadsEndsThePatchAsAFailedApply) {
    BuildTree();
    StartServer();
    ASSERT_EQ(RunDriver("install", kLauncher).ProcedureIds().back(), WM_PROC_INSTALL_DONE);
    // a.dat changes from 1.0 to 2.0: the first step updates it.
    fs::remove("inst/client/data/a.dat");

    const DriverRun patch = RunDriver("patch", kLauncher);
    const std::vector<plat::UINT> ids = patch.ProcedureIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), WM_PROC_PATCH_ERR_APPLY);
    // The failure came after the one step's packages were all fetched and checked.
    ASSERT_EQ(patch.Params(WM_PROC_PATCH_COUNT).size(), 1u);
    // The count is printed as "0 N". With N packages there must be N index messages, one for each
    // package that is in, so the two are compared as text. Ruling out "0 0" first keeps the
    // comparison from holding when nothing was fetched.
    const std::string packages = patch.Params(WM_PROC_PATCH_COUNT)[0];
    EXPECT_NE(packages, "0 0");
    EXPECT_EQ("0 " + std::to_string(patch.Count(WM_PROC_PATCH_INDEX)), packages);
    // The step did not complete, so the local list still names the version it started from.
    EXPECT_EQ(LocalGameVersion(), "1.0");
    EXPECT_TRUE(fs::is_directory(kLauncher / "temp_patch" / "AutoPatch_1.0_2.0"));
}

// Kills the patch after its first step is complete and while its second is still downloading, then
// lets the repair take the client from 2.0 to the published 3.0 without any patch step.
TEST_F(ProcedureEndToEnd, RepairAfterAPatchKilledMidStep) {
    lzmaEndMark_ = true;
    BuildTree();
    StartServer();
    ASSERT_EQ(RunDriver("install", kLauncher).ProcedureIds().back(), WM_PROC_INSTALL_DONE);

    // The second step's package stalls part-way; the driver is killed while it waits.
    velmora::test::FaultRule stall;
    stall.stallAfterBytes = 100;
    server_->SetRule("/AutoPatch/AutoPatch_2.0_3.0/patch_0.zip", stall);
    // Started directly, since RunDriver would wait for an end that the stalled download holds up.
    const std::string commandLine = plat::JoinCommandLine(
        {velmora::test::DriverPath(), "patch", "--dir", fs::absolute(kLauncher).string(), "--skip-progress"});
    std::unique_ptr<plat::Process> driver = plat::CreateProcess(commandLine, "");
    ASSERT_NE(driver, nullptr);
    // Makes the moment of the kill certain: the stall is in the second step's package, so once it
    // is reached the first step has been applied. Killing after a fixed time could hit either
    // step.
    ASSERT_TRUE(server_->WaitUntilStalled(std::chrono::seconds(120)));
    ASSERT_TRUE(plat::TerminateProcess(driver->Pid(), 9));
    // Waits for the process to be gone before the repair starts work in the same folder.
    driver->Wait();
    // Frees the connection that is still held, then drops the rule, so that later runs meet a
    // normal server.
    server_->ReleaseStalls();
    server_->ClearRules();
    // The first step wrote its version before the second began, so the client is at 2.0 and not at
    // 1.0.
    EXPECT_EQ(LocalGameVersion(), "2.0");

    const DriverRun repair = RunDriver("repair", kLauncher);
    EXPECT_EQ(repair.ProcedureIds().back(), WM_PROC_REPAIR_DONE);
    EXPECT_EQ(Client(), GameV3());
    EXPECT_EQ(LocalGameVersion(), "3.0");
    EXPECT_EQ(RunDriver("patch", kLauncher).ProcedureIds().back(), WM_PROC_PATCH_NO_NEED);
}

// d.dat is new in 3.0, so a repair of a 1.0 client has to fetch it, and each answer for it is
// corrupted. After three digest failures the repair gives up. Because the new list is put in place
// last, the client still reports 1.0 and a later repair can start over.
TEST_F(ProcedureEndToEnd, RepairOfAFileThatNeverArrivesIntactKeepsTheOldList) {
    BuildTree();
    StartServer();
    ASSERT_EQ(RunDriver("install", kLauncher).ProcedureIds().back(), WM_PROC_INSTALL_DONE);
    const std::string listBefore = ReadFileSet("inst", {"Launcher", "client"})["GameInfo.ini"];

    velmora::test::FaultRule corrupt;
    corrupt.corruptFirstRequests = 1000;
    server_->SetRule("/GameVersion/Game_3.0/client/data/sub/d.dat", corrupt);
    const DriverRun repair = RunDriver("repair", kLauncher);
    EXPECT_EQ(repair.ProcedureIds().back(), WM_PROC_REPAIR_ERR_DOWN_FILE);
    const int warnings = CountLogLines(kLauncher / "Launch.log", "DownFile Md5 Warning");
    EXPECT_EQ(warnings, 3);
    // Files that only the old list named are gone already; the old list itself stays until the end.
    EXPECT_TRUE(ReadFileSet("inst", {"Launcher", "client"})["GameInfo.ini"] == listBefore);
    EXPECT_EQ(LocalGameVersion(), "1.0");
}

}  // namespace

namespace {

// Lists that are not lists: each must be refused before any file is deleted or replaced.
TEST_F(ProcedureEndToEnd, ListThatIsNotAListIsRefusedBeforeAnythingChanges) {
    // Set before BuildTree, which reads it.
    lzmaEndMark_ = true;
    const FileSet launcherFiles = {{"Launcher.exe", NoiseBytes(4000, 60)}, {"res/skin.bmp", "skin"}};
    WriteFileSet("launcher2", launcherFiles);
    BuildTree("2.0", "launcher2");
    StartServer();
    // Brings the game to 3.0 first, so that files and local list already match the published
    // version and any difference after a run comes from the refused list.
    InstallAndPatchToV3();
    for (const auto& [path, content] : launcherFiles) {
        fs::create_directories((kLauncher / path).parent_path());
        std::ofstream(kLauncher / path, std::ios::binary) << content;
    }
    // The launcher's files are those of 2.0, but its list says 1.0. The self-patch therefore sees
    // a newer version and fetches the launcher list, which the last row replaces with a web page.
    ASSERT_TRUE(WriteList("launcher2", "1.0", (kLauncher / "GameInfo.ini").string()));

    const std::string gameList = "srv/GameVersion/Game_3.0/GameInfo.ini";
    const std::string launcherList = "srv/LauncherVersion/Launcher_2.0/GameInfo.ini";
    std::string fullText;
    std::string error;
    ASSERT_TRUE(
        velmora::tools::MakeFileListText(fs::absolute("versions/3.0").string(), "3.0", &fullText, &error));
    const std::string html = "<!DOCTYPE html>\n<html><body><h1>Maintenance</h1></body></html>\n";
    // Read from the served file, which is enciphered, while fullText is plain. One bit of the
    // fourth byte is flipped, so the head no longer matches although the rest of the list is
    // intact.
    std::string damagedHead = ReadFileSet("srv/GameVersion/Game_3.0")["GameInfo.ini"];
    damagedHead[3] = static_cast<char>(damagedHead[3] ^ 0x40);

    struct Row {
        const char* name;
        const char* procedure;
        std::string list;
        std::string bytes;
        plat::UINT result;
    };
    // The cut lists are plain text and well formed up to the cut: the first keeps File0 to File2
    // of the six files in 3.0. A list that breaks off must not be taken for a shorter one, since
    // the files it no longer names would then be deleted.
    const Row rows[] = {
        {"web page for the repair list", "repair", gameList, html, WM_PROC_REPAIR_ERR_CMP_GAMEINFO},
        {"enciphered head with one damaged byte", "repair", gameList, damagedHead,
         WM_PROC_REPAIR_ERR_CMP_GAMEINFO},
        {"list cut after its third file line", "repair", gameList,
         fullText.substr(0, fullText.find("File3=")), WM_PROC_REPAIR_ERR_CMP_GAMEINFO},
        {"list cut inside its version section", "repair", gameList, fullText.substr(0, 12),
         WM_PROC_REPAIR_ERR_CMP_GAMEINFO},
        {"list with a version and no files", "repair", gameList,
         "[Version]\nVersion=3.0\n[FileList]\nFileCount=0\n", WM_PROC_REPAIR_ERR_CMP_GAMEINFO},
        {"web page for the self-patch list", "self", launcherList, html, WM_PROC_SELF_ERR_CMP_GAMEINFO},
    };
    // The fetched list may land in these folders even when it is refused, so they are left out of
    // the comparison, as is the growing log. The rest of "inst" is compared, including both local
    // lists.
    const std::vector<std::string> workFolders = {"Launcher/temp_launcher", "Launcher/temp_game",
                                                  "Launcher/temp_d"};
    for (const Row& row : rows) {
        const FileSet before = ReadFileSet("inst", workFolders, {"Launcher/Launch.log"});
        // Keeps the list's exact bytes, so that the next row starts from a good tree without
        // building it again.
        const std::string original = ReadFileSet(fs::path(row.list).parent_path())["GameInfo.ini"];
        std::ofstream(row.list, std::ios::binary | std::ios::trunc) << row.bytes;
        const DriverRun run = RunDriver(row.procedure, kLauncher);
        EXPECT_EQ(run.ProcedureIds().back(), row.result) << row.name;
        // The scan message comes before files are deleted, so its absence shows that the run
        // stopped earlier.
        EXPECT_EQ(run.Count(WM_PROC_REPAIR_SCAN), 0) << row.name;
        const FileSet after = ReadFileSet("inst", workFolders, {"Launcher/Launch.log"});
        EXPECT_EQ(after, before) << row.name;
        std::ofstream(row.list, std::ios::binary | std::ios::trunc) << original;
    }
    // With the good lists back, the same client needs no repair: the refused runs left nothing
    // behind that a later run would trip over.
    EXPECT_EQ(RunDriver("repair", kLauncher).ProcedureIds().back(), WM_PROC_REPAIR_NO_NEED);
}

TEST_F(ProcedureEndToEnd, RepairRefusesAFileServedLargerThanListed) {
    BuildTree();
    StartServer();
    InstallAndPatchToV3();
    // Damages the local file so that the repair has to fetch it; an intact a.dat would never be
    // asked for.
    std::ofstream("inst/client/data/a.dat", std::ios::binary | std::ios::trunc) << "damaged";
    // The served file outgrows its listed size (its list record is unchanged).
    std::ofstream("srv/GameVersion/Game_3.0/client/data/a.dat", std::ios::binary | std::ios::trunc)
        << NoiseBytes(3 * 1024 * 1024, 70);

    // The list says 60000 bytes for a.dat and the server now offers 3145728. The transfer is given
    // up over its size, before a digest is computed, so the failure is the same as for a corrupt
    // file but the log has no digest warning.
    const DriverRun repair = RunDriver("repair", kLauncher);
    EXPECT_EQ(repair.ProcedureIds().back(), WM_PROC_REPAIR_ERR_DOWN_FILE);
    const int warnings = CountLogLines(kLauncher / "Launch.log", "DownFile Md5 Warning");
    EXPECT_EQ(warnings, 0);  // no transfer got as far as its digest
    // The oversized download must not stay behind in the work folder either.
    EXPECT_FALSE(fs::exists(kLauncher / "temp_game/game/a.dat"));
}

}  // namespace
