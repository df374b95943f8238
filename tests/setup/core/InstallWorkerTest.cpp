// The install worker end to end against a payload in memory: the percentages, the files written,
// failures at a file, hostile tables and links, a closed window, and the final steps (events,
// uninstall entry, shortcuts, a stand-in launcher that records its start).
#include "setup/core/InstallWorker.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "platform/base/Shell.h"
#include "platform/base/Text.h"
#include "setup/core/GameShortcuts.h"
#include "setup/core/UninstallEntry.h"
#include "telemetry/BiEvent.h"
#include "tests/setup/support/SetupTestSupport.h"
#include "tests/support/MountNamespace.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using Events = std::multiset<std::pair<std::wstring, std::wstring>>;

class InstallWorkerTest : public testing::Test {
protected:
    InstallWorkerTest() {
        job.window = window.hwnd;
        job.installFolder = plat::Utf8ToWide(install.string());
    }
    uint32_t Run() {
        job.find = payload.Finder();
        return RunInstallWorker(job);
    }
    Events EventSet() {
        const auto list = telemetry.TakeEvents();
        return Events(list.begin(), list.end());
    }
    // Another run into the same folder, its window served by the calling thread (one of a mount
    // namespace, or another run's worker); its result, and what it told the user in `told`.
    uint32_t RunFromThisThread(const ResourceFinder& find, InstallFailure& told) {
        ProgressWindow otherWindow;
        InstallJob other;
        other.window = otherWindow.hwnd;
        other.installFolder = job.installFolder;
        other.find = find;
        const uint32_t result = RunInstallWorker(other);
        told = other.failure;
        return result;
    }
    // Nothing of the final steps happened.
    void ExpectNoFinalSteps() {
        EXPECT_FALSE(HasUninstallEntry());
        EXPECT_FALSE(fs::exists(plat::ShortcutFileOf(plat::WideToUtf8(DesktopShortcutPath()))));
        EXPECT_FALSE(fs::exists(install / "Velmora.desktop"));
        EXPECT_FALSE(fs::exists(install / "Launcher" / kFakeLauncherRecord));
        EXPECT_TRUE(window.commands.empty()) << "the window was asked to end";
    }

    TelemetryService telemetry;
    ProgressWindow window;
    TestPayload payload;
    InstallJob job;
    const fs::path install = SandboxDir() / "home" / "Velmora";
};

TEST_F(InstallWorkerTest, PercentagesComeBeforeEachFile) {
    struct Case {
        size_t files;
        std::vector<int> expected;
    };
    std::vector<int> seventySeven;
    for (size_t i = 1; i <= 77; ++i) {
        seventySeven.push_back(static_cast<int>(static_cast<double>(i) / 77.0 * 100.0));
    }
    const Case cases[] = {{77, seventySeven}, {1, {100}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        TestPayload files;
        for (size_t i = 0; i < c.files; ++i) {
            files.Add("Launcher\\data\\f" + std::to_string(i), std::string(i, 'x'));
        }
        fs::remove_all(install);
        window.percentages.clear();
        job.records.clear();
        job.find = files.Finder();
        RunInstallWorker(job);
        EXPECT_EQ(window.percentages, c.expected);
    }
    EXPECT_EQ(seventySeven.front(), 1);
    EXPECT_EQ(seventySeven.back(), 100);
}

TEST_F(InstallWorkerTest, ACompleteInstallRegistersCreatesShortcutsAndStartsTheLauncher) {
    payload.Add("Launcher\\GameInfo.ini", std::string("\x00\x01\x02 enciphered", 13));
    payload.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
    payload.Add("Launcher\\locales\\en-US.pak", "pak");
    payload.Add("Launcher\\launcher.ini", "[update]\nupdateUrl=\n");
    payload.Add("Launcher\\repair.sh", "#!/bin/sh\nexec ./Launcher.exe -repaire\n");
    EXPECT_EQ(Run(), 1u);
    // Programs and scripts can be run; other files cannot.
    const auto runnable = [&](const char* name) {
        return (fs::status(install / "Launcher" / name).permissions() & fs::perms::owner_exec) !=
               fs::perms::none;
    };
    EXPECT_TRUE(runnable("Launcher.exe"));
    EXPECT_TRUE(runnable("repair.sh"));
    EXPECT_FALSE(runnable("GameInfo.ini"));
    EXPECT_FALSE(runnable("launcher.ini"));

    EXPECT_EQ(ReadWholeFile(install / "Launcher" / "GameInfo.ini"),
              std::string("\x00\x01\x02 enciphered", 13));
    EXPECT_EQ(ReadWholeFile(install / "Launcher" / "locales" / "en-US.pak"), "pak");
    EXPECT_EQ(ReadWholeFile(install / "Launcher" / "Launcher.exe"), FakeLauncherBytes());
    EXPECT_EQ(window.percentages, (std::vector<int>{20, 40, 60, 80, 100}));
    EXPECT_EQ(window.commands, (std::vector<uint16_t>{plat::IDCANCEL}));

    // The launcher saw its quoted path as its whole command line, in its own folder.
    const std::string record = WaitForLauncherRecord(install / "Launcher");
    const std::string launcher = (install / "Launcher" / "Launcher.exe").string();
    EXPECT_EQ(record, "\"" + launcher + "\"\n" + (install / "Launcher").string() + "\n");

    EXPECT_TRUE(HasUninstallEntry());
    plat::Shortcut shortcut;
    ASSERT_TRUE(plat::ReadShortcut(plat::WideToUtf8(FolderShortcutPath(job.installFolder)), shortcut));
    EXPECT_EQ(shortcut.target, launcher);
    EXPECT_EQ(EventSet(), (Events{{L"LE_PC_InstallSuccess", L""}}));
}

TEST_F(InstallWorkerTest, AFailureStopsAtThatFileAndKeepsTheEarlierOnes) {
    struct Case {
        const char* name;
        std::function<void(TestPayload&)> third;
        std::function<void()> prepare;
        const wchar_t* detail;
        const char* file;  // named to the user
    };
    const Case cases[] = {
        {"missing resource", [](TestPayload& p) { p.AddRecordOnly("Launcher\\c.bin"); }, [] {},
         L"find resource", "Launcher/c.bin"},
        {"target is a folder", [](TestPayload& p) { p.Add("Launcher\\c.bin", "c"); },
         [this] { fs::create_directories(install / "Launcher" / "c.bin"); }, L"read resource",
         "Launcher/c.bin"},
        {"folder blocked by a file", [](TestPayload& p) { p.Add("Launcher\\c\\d.bin", "d"); },
         [this] { WriteSandboxFile(fs::relative(install / "Launcher" / "c", SandboxDir()).string(), "x"); },
         L"create dir", "Launcher/c/d.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(install);
        fs::create_directories(install / "Launcher");
        c.prepare();
        TestPayload files;
        files.Add("Launcher\\a.bin", "a");
        files.Add("Launcher\\b.bin", "b");
        c.third(files);
        files.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
        window.percentages.clear();
        job.records.clear();
        job.find = files.Finder();
        EXPECT_EQ(RunInstallWorker(job), 0u);
        EXPECT_EQ(window.percentages, (std::vector<int>{25, 50, 75}));
        EXPECT_EQ(ReadWholeFile(install / "Launcher" / "a.bin"), "a");
        EXPECT_EQ(ReadWholeFile(install / "Launcher" / "b.bin"), "b");
        EXPECT_FALSE(fs::exists(install / "Launcher" / "Launcher.exe"));
        ExpectNoFinalSteps();
        EXPECT_EQ(EventSet(),
                  (Events{{L"LE_PC_InstallFail", c.detail}, {L"LE_PC_InstallFail", L"write file"}}));
        EXPECT_EQ(job.failure.reason.rfind(L"Could not install: ", 0), 0u)
            << plat::WideToUtf8(job.failure.reason);
        EXPECT_EQ(job.failure.file, plat::Utf8ToWide((install / c.file).string()));
        EXPECT_EQ(window.failures, 1);
        window.failures = 0;
    }
}

// Another installer writing the same folder at the same moment keeps its own new file.
TEST_F(InstallWorkerTest, TwoInstallersNeverShareANewFile) {
    const fs::path target = install / "Launcher" / "Launcher.exe";
    const fs::path others[] = {
        target.string() + ".setup-part",
        target.string() + ".setup-part-" + std::to_string(plat::CurrentProcessId() + 1)};
    payload.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
    const ResourceFinder find = payload.Finder();
    job.find = [&](uint32_t id, const std::string& type) {
        if (id != kInstallTableId) {
            for (const fs::path& other : others)
                WriteSandboxFile(fs::relative(other, SandboxDir()).string(), "the other installer's");
        }
        return find(id, type);
    };
    EXPECT_EQ(RunInstallWorker(job), 1u);
    for (const fs::path& other : others)
        EXPECT_EQ(ReadWholeFile(other), "the other installer's") << other;
    EXPECT_EQ(ReadWholeFile(target), FakeLauncherBytes());
}

// The success steps run at once; with no launcher written, the user is told it did not start.
TEST_F(InstallWorkerTest, AnEmptyTableRunsTheSuccessStepsAtOnce) {
    payload.SetTableBytes("");
    EXPECT_EQ(Run(), 0u);
    EXPECT_TRUE(window.percentages.empty());
    EXPECT_EQ(EventSet(), (Events{{L"LE_PC_InstallSuccess", L""}}));
    EXPECT_TRUE(HasUninstallEntry());
    plat::Shortcut shortcut;
    EXPECT_TRUE(plat::ReadShortcut(plat::WideToUtf8(DesktopShortcutPath()), shortcut));
    EXPECT_EQ(shortcut.target, (install / "Launcher" / "Launcher.exe").string());
    EXPECT_EQ(job.failure.reason,
              L"The launcher could not be started: the file or its folder cannot be found.");
    EXPECT_EQ(window.failures, 1);
    EXPECT_TRUE(window.commands.empty());
}

// A launcher written but not started (it is no program here) is told, reason first, instead of an
// installer that ends as if all went well.
TEST_F(InstallWorkerTest, ALauncherThatDoesNotStartIsToldNotDropped) {
    payload.Add("Launcher\\Launcher.exe", "not a program");
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(window.failures, 1);
    EXPECT_TRUE(window.commands.empty()) << "the window was asked to end";
    EXPECT_EQ(job.failure.reason.rfind(L"The launcher could not be started: ", 0), 0u)
        << plat::WideToUtf8(job.failure.reason);
    EXPECT_EQ(job.failure.file, plat::Utf8ToWide((install / "Launcher" / "Launcher.exe").string()));
    EXPECT_TRUE(HasUninstallEntry());
    telemetry.TakeEvents();
}

TEST_F(InstallWorkerTest, ARunningProgramAtATargetStopsTheInstallAndItKeepsRunning) {
    // A launcher left running from an earlier install: its program file cannot be replaced.
    const fs::path running = install / "Launcher" / "Launcher.exe";
    fs::create_directories(running.parent_path());
    fs::copy_file("/bin/sleep", running);
    std::unique_ptr<plat::Process> launcher =
        plat::CreateProcess(plat::QuoteArgument(running.string()) + " 30", install.string());
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(WaitFor([&] { return plat::IsProgramFileRunning(running.string()); }));
    payload.Add("Launcher\\a.bin", "a");
    payload.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
    payload.Add("Launcher\\b.bin", "b");
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(job.failure.reason, L"Could not install: the file is in use by another program.");
    EXPECT_TRUE(launcher->IsRunning());
    EXPECT_EQ(ReadWholeFile(install / "Launcher" / "a.bin"), "a");
    EXPECT_FALSE(fs::exists(install / "Launcher" / "b.bin"));
    ExpectNoFinalSteps();
    EXPECT_EQ(EventSet(),
              (Events{{L"LE_PC_InstallFail", L"read resource"}, {L"LE_PC_InstallFail", L"write file"}}));
    launcher->Terminate(1);
    launcher->Wait();
}

// A setup killed (kill -9) in the middle of its copy leaves the part of its file behind. A setup
// started while the other still copies is told that another setup installs there and touches
// nothing; the next one after the kill removes the part from the folder it writes.
TEST_F(InstallWorkerTest, ThePartOfASetupKilledDuringItsCopyGoesWithTheNextSetup) {
    constexpr size_t kCopied = 64 * 1024;
    const std::unique_ptr<plat::Process> other =
        plat::CreateProcess(plat::QuoteArgument(SETUP_STUCK_IN_COPY) + " " +
                                plat::QuoteArgument(install.string()) + " " + std::to_string(kCopied),
                            std::string());
    ASSERT_NE(other, nullptr);
    const fs::path part = install / "Launcher" / ("Launcher.exe.setup-part-" + std::to_string(other->Pid()));
    std::error_code error;
    ASSERT_TRUE(WaitFor([&] { return fs::file_size(part, error) == kCopied; }, std::chrono::seconds(20)));
    payload.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(job.failure.reason, L"Could not install: another setup is installing into this folder.");
    EXPECT_EQ(job.failure.file, job.installFolder);
    EXPECT_EQ(fs::file_size(part, error), kCopied) << "the part of a setup at work";

    other->Terminate(9);
    other->Wait();
    EXPECT_EQ(Run(), 1u);
    for (const auto& [path, content] : TreeOf(install)) {
        EXPECT_EQ(path.find(".setup-part"), std::string::npos) << path;
    }
    EXPECT_EQ(ReadWholeFile(install / "Launcher" / "Launcher.exe"), FakeLauncherBytes());
    telemetry.TakeEvents();
}

TEST_F(InstallWorkerTest, AReinstallOverwritesListedFilesAndKeepsOthers) {
    WriteSandboxFile("home/Velmora/Launcher/Launcher.exe", "the earlier launcher");
    WriteSandboxFile("home/Velmora/Launcher/a.bin", "old a, longer than the new one");
    WriteSandboxFile("home/Velmora/Launcher/mine.txt", "not listed");
    WriteSandboxFile("home/Velmora/client/Velmora.exe", "game");
    payload.Add("Launcher\\a.bin", "new a");
    payload.Add("Launcher\\b.bin", "b");
    payload.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
    EXPECT_EQ(Run(), 1u);
    EXPECT_EQ(ReadWholeFile(install / "Launcher" / "a.bin"), "new a");
    EXPECT_EQ(ReadWholeFile(install / "Launcher" / "mine.txt"), "not listed");
    EXPECT_EQ(ReadWholeFile(install / "client" / "Velmora.exe"), "game");
    for (const auto& [path, content] : TreeOf(install)) {
        EXPECT_EQ(path.find(".setup-part"), std::string::npos) << path;
    }
}

TEST_F(InstallWorkerTest, AHostileOrMissingTableWritesNothing) {
    struct Case {
        const char* name;
        std::string table;
        bool missing;
    };
    const Case cases[] = {
        {"a step out", PackRecord(189, "Launcher\\a.bin") + PackRecord(190, "Launcher\\..\\..\\x"), false},
        {"absolute", PackRecord(189, (SandboxDir() / "x").string()), false},
        {"missing", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPayload files;
        files.Add("Launcher\\a.bin", "a");
        files.SetTableBytes(c.table);
        if (c.missing) {
            files.DropTable();
        }
        window.percentages.clear();
        job.records.clear();
        job.find = files.Finder();
        EXPECT_EQ(RunInstallWorker(job), 0u);
        EXPECT_EQ(window.percentages, (std::vector<int>{100}));
        EXPECT_FALSE(fs::exists(install / "Launcher"));
        EXPECT_FALSE(fs::exists(SandboxDir() / "x"));
        ExpectNoFinalSteps();
    }
    EXPECT_EQ(EventSet(), (Events{{L"LE_PC_InstallFail", L"read file"},
                                  {L"LE_PC_InstallFail", L"read file"},
                                  {L"LE_PC_InstallFail", L"read file"}}));
}

TEST_F(InstallWorkerTest, LinksAreReplacedOrRefusedNeverFollowed) {
    const fs::path outside = WriteSandboxFile("outside/victim.txt", "keep me");
    // A link at a target is replaced by the file.
    fs::create_directories(install / "Launcher");
    fs::create_symlink(outside, install / "Launcher" / "a.bin");
    payload.Add("Launcher\\a.bin", "a");
    payload.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
    EXPECT_EQ(Run(), 1u);
    EXPECT_FALSE(fs::is_symlink(install / "Launcher" / "a.bin"));
    EXPECT_EQ(ReadWholeFile(install / "Launcher" / "a.bin"), "a");
    EXPECT_EQ(ReadWholeFile(outside), "keep me");

    // A linked Launcher folder is refused before anything is written through it.
    const fs::path other = SandboxDir() / "other" / "Velmora";
    fs::create_directories(other);
    fs::create_directory_symlink(outside.parent_path(), other / "Launcher");
    InstallJob linked;
    linked.window = window.hwnd;
    linked.installFolder = plat::Utf8ToWide(other.string());
    TestPayload files;
    files.Add("Launcher\\victim.txt", "overwritten");
    files.Add("Launcher\\new.txt", "new");
    linked.find = files.Finder();
    window.commands.clear();
    EXPECT_EQ(RunInstallWorker(linked), 0u);
    EXPECT_EQ(TreeOf(outside.parent_path()), (std::map<std::string, std::string>{{"victim.txt", "keep me"}}));
    EXPECT_EQ(EventSet(), (Events{{L"LE_PC_InstallSuccess", L""},
                                  {L"LE_PC_InstallFail", L"create dir"},
                                  {L"LE_PC_InstallFail", L"write file"}}));
}

// A folder moved aside while the install runs (here while the third file is looked up), with a
// link to another folder, another real folder or nothing put in its place: the rest goes into the
// folder that was opened, or nowhere, never into the other one; the install ends before its entry,
// shortcuts and launcher, and the user reads what happened.
TEST_F(InstallWorkerTest, AFolderMovedOrReplacedDuringTheInstallGetsNothingAndIsTold) {
    const fs::path outside = SandboxDir() / "outside";
    struct Case {
        const char* name;
        bool link;
        bool folder;
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"a link", true, false, L"Could not install: a folder on its way is a link."},
        {"another real folder", false, true,
         L"Could not install: the folder was moved or replaced while setup ran."},
        {"nothing (renamed)", false, false,
         L"Could not install: the folder was moved or replaced while setup ran."},
    };
    const fs::path swappedFolders[] = {install / "Launcher", install};
    for (const fs::path& swapped : swappedFolders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(swapped.string() + ": " + c.name);
            fs::remove_all(outside);
            fs::create_directories(outside);
            fs::remove_all(install);
            fs::remove_all(swapped.string() + "-moved");
            TestPayload files;
            for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"})
                files.Add(std::string("Launcher\\") + name, name);
            files.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
            const ResourceFinder find = files.Finder();
            job.records.clear();
            job.find = [&](uint32_t id, const std::string& type) {
                if (type == "Launcher\\c.bin") {
                    fs::rename(swapped, swapped.string() + "-moved");
                    if (c.link)
                        fs::create_directory_symlink(outside, swapped);
                    if (c.folder)
                        fs::create_directory(swapped);
                }
                return find(id, type);
            };
            window.failures = 0;
            EXPECT_EQ(RunInstallWorker(job), 0u);
            EXPECT_TRUE(TreeOf(outside).empty());
            EXPECT_FALSE(HasUninstallEntry());
            EXPECT_EQ(window.failures, 1);
            EXPECT_EQ(job.failure.reason, c.reason);
            EXPECT_EQ(job.failure.file, plat::Utf8ToWide(swapped.string()));
            if (c.folder) {
                EXPECT_TRUE(TreeOf(swapped).empty());
            }
            fs::remove_all(swapped);
        }
    }
    telemetry.TakeEvents();
}

// A volume mounted on the install folder or its launcher folder while the install runs, in a mount
// namespace of the test's own: nothing goes into it, nothing is registered, and the user is told.
TEST_F(InstallWorkerTest, AVolumeMountedDuringTheInstallGetsNothingAndIsTold) {
    const fs::path disk = SandboxDir() / "disk";
    fs::create_directories(disk);
    for (const fs::path& at : {install, install / "Launcher"}) {
        for (const VolumeToMount& volume : VolumesToMount(disk.string())) {
            SCOPED_TRACE(at.string() + ": " + volume.what);
            fs::remove_all(install);
            std::string why;
            const bool ran = RunInOwnMountNamespace(
                [&] {
                    TestPayload files;
                    for (const char* name : {"a.bin", "b.bin", "c.bin"})
                        files.Add(std::string("Launcher\\") + name, name);
                    files.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
                    const ResourceFinder find = files.Finder();
                    InstallFailure told;
                    const ResourceFinder mountingFind = [&](uint32_t id, const std::string& type) {
                        if (type == "Launcher\\c.bin") {
                            EXPECT_EQ(volume.mountAt(at.string()), 0);
                        }
                        return find(id, type);
                    };
                    EXPECT_EQ(RunFromThisThread(mountingFind, told), 0u);
                    EXPECT_EQ(
                        told.reason,
                        L"Could not install: another volume was mounted on the folder while setup ran.");
                    EXPECT_EQ(told.file, plat::Utf8ToWide(at.string()));
                    EXPECT_TRUE(TreeOf(at).empty());
                    EXPECT_FALSE(HasUninstallEntry());
                },
                why);
            if (!ran)
                GTEST_SKIP() << why;
        }
    }
    EXPECT_TRUE(TreeOf(disk).empty());
    telemetry.TakeEvents();
}

// A volume mounted below the install folder, here at its Launcher folder, in a mount namespace of
// the test's own: the install writes nothing into it, and the user is told it is a mounted volume.
TEST_F(InstallWorkerTest, AVolumeMountedBelowTheInstallFolderIsRefusedAndNamed) {
    const fs::path mountPoint = install / "Launcher";
    const fs::path disk = SandboxDir() / "disk";
    payload.Add("Launcher\\a.bin", "a");
    fs::create_directories(mountPoint);
    fs::create_directories(disk);
    for (const VolumeToMount& c : VolumesToMount(disk.string())) {
        SCOPED_TRACE(c.what);
        std::string why;
        const bool ran = RunInOwnMountNamespace(
            [&] {
                ASSERT_EQ(c.mountAt(mountPoint.string()), 0);
                WriteSandboxFile(fs::relative(mountPoint / "mine.txt", SandboxDir()).string(), "mine");
                InstallFailure told;
                EXPECT_EQ(RunFromThisThread(payload.Finder(), told), 0u);
                EXPECT_EQ(told.reason,
                          L"Could not install: another volume is mounted on a folder on its way.");
                EXPECT_EQ(told.file, plat::Utf8ToWide(mountPoint.string()));
                EXPECT_EQ(TreeOf(mountPoint), (std::map<std::string, std::string>{{"mine.txt", "mine"}}));
                EXPECT_FALSE(HasUninstallEntry());
            },
            why);
        if (!ran)
            GTEST_SKIP() << why;
    }
    EXPECT_EQ(TreeOf(disk), (std::map<std::string, std::string>{{"mine.txt", "mine"}}));
    EXPECT_TRUE(TreeOf(mountPoint).empty());
    telemetry.TakeEvents();
}

// What the user keeps in the chosen folder, at any depth: setup refuses the folder before it
// writes anything, in a plain folder and on a volume mounted there. A folder that is empty, holds an
// earlier installation, or only what an install stopped part way left, is taken.
TEST_F(InstallWorkerTest, AFolderOfTheUsersOwnFilesIsRefusedAndKeepsThem) {
    const std::map<std::string, std::string> users = {
        {"notes.txt", "notes"},         {"photos", "<dir>"},
        {"photos/a.jpg", "jpeg"},       {"othergame", "<dir>"},
        {"othergame/save.dat", "save"}, {"OtherGame", "<dir>"},
        {"OtherGame/saves", "<dir>"},   {"OtherGame/saves/slot1.sav", "slot"},
    };
    const auto writeTree = [](const fs::path& folder, const std::map<std::string, std::string>& tree) {
        for (const auto& [path, content] : tree)
            if (content != "<dir>")
                WriteSandboxFile(fs::relative(folder / path, SandboxDir()).string(), content);
    };
    const std::wstring refused =
        L"The installation folder holds other files. Choose an empty or a new folder.";
    payload.Add("Launcher\\a.bin", "a");
    payload.Add("Launcher\\Launcher.exe", "#!/bin/sh\n");  // small, for the trees a failure prints
    struct Case {
        const char* name;
        std::map<std::string, std::string> before;
        bool taken;
    };
    const Case cases[] = {
        {"the user's files", users, false},
        {"one file deep down", {{"Launcher/locales/mine.txt", "mine"}}, false},
        {"a look-alike of a part file", {{"Launcher/mine.txt.setup-part-1", "mine"}}, false},
        {"an install stopped part way",
         {{"Launcher/a.bin", "a"}, {"Launcher/a.bin.setup-part-1", "a"}},
         true},
        {"an earlier installation", {{"Launcher/Launcher.exe", "old"}, {"client/Velmora.exe", "game"}}, true},
        {"empty folders only", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(install);
        fs::create_directories(install / "empty" / "folders");
        writeTree(install, c.before);
        const std::map<std::string, std::string> before = TreeOf(install);
        window.failures = 0;
        window.percentages.clear();
        job.records.clear();
        EXPECT_EQ(Run(), c.taken ? 1u : 0u);
        if (c.taken)
            continue;
        EXPECT_EQ(job.failure.reason, refused);
        EXPECT_EQ(job.failure.file, job.installFolder);
        EXPECT_EQ(window.failures, 1);
        EXPECT_TRUE(window.percentages.empty());
        EXPECT_EQ(TreeOf(install), before);
        ExpectNoFinalSteps();
    }
    plat::RegDeleteTree(plat::Hive::LocalMachine, UninstallEntryKeyPath(), plat::kKeyWow64_32Key);

    // The install folder a volume of the user's, mounted in a namespace of the test's own: a file
    // system of its own, or the user's folder bound there.
    const fs::path disk = SandboxDir() / "disk";
    writeTree(disk, users);
    fs::remove_all(install);
    fs::create_directories(install);
    for (const VolumeToMount& volume : VolumesToMount(disk.string())) {
        SCOPED_TRACE(volume.what);
        std::string why;
        const bool ran = RunInOwnMountNamespace(
            [&] {
                ASSERT_EQ(volume.mountAt(install.string()), 0);
                if (std::string(volume.what) == "tmpfs")
                    writeTree(install, users);
                InstallFailure told;
                EXPECT_EQ(RunFromThisThread(payload.Finder(), told), 0u);
                EXPECT_EQ(told.reason, refused);
                EXPECT_EQ(TreeOf(install), users);
                EXPECT_FALSE(HasUninstallEntry());
            },
            why);
        if (!ran)
            GTEST_SKIP() << why;
    }
    EXPECT_EQ(TreeOf(disk), users);
    telemetry.TakeEvents();
}

// Two setups into one folder at once (start pressed in both): the second, here while the first
// looks up its first file, is told that another setup installs there and writes nothing; the
// first completes.
TEST_F(InstallWorkerTest, ASecondSetupIntoTheSameFolderIsToldAnotherOneInstallsThere) {
    payload.Add("Launcher\\a.bin", "a");
    payload.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
    const ResourceFinder find = payload.Finder();
    TestPayload secondFiles;
    secondFiles.Add("Launcher\\second.bin", "second");
    secondFiles.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
    InstallFailure secondFailure;
    uint32_t secondResult = 2;
    bool once = false;
    job.find = [&](uint32_t id, const std::string& type) {
        if (id != kInstallTableId && !once) {
            once = true;
            secondResult = RunFromThisThread(secondFiles.Finder(), secondFailure);
        }
        return find(id, type);
    };
    EXPECT_EQ(RunInstallWorker(job), 1u);
    EXPECT_EQ(secondResult, 0u);
    EXPECT_EQ(secondFailure.reason, L"Could not install: another setup is installing into this folder.");
    EXPECT_EQ(secondFailure.file, job.installFolder);
    EXPECT_FALSE(fs::exists(install / "Launcher" / "second.bin"));
    EXPECT_FALSE(WaitForLauncherRecord(install / "Launcher").empty());
    telemetry.TakeEvents();
}

// Only the part files of the names setup writes, of a process that is gone, go: a file that merely
// looks like one stays (another name, a process that runs, a number setup never writes).
TEST_F(InstallWorkerTest, OnlyPartFilesOfSetupsNamesAndOfProcessesGoneGo) {
    std::unique_ptr<plat::Process> running = plat::CreateProcess("/bin/sleep 30", std::string());
    ASSERT_NE(running, nullptr);
    std::unique_ptr<plat::Process> gone = plat::CreateProcess("/bin/true", std::string());
    ASSERT_NE(gone, nullptr);
    gone->Wait();
    const std::string runningPid = std::to_string(running->Pid());
    const std::string gonePid = std::to_string(gone->Pid());
    WriteSandboxFile("home/Velmora/Launcher/Launcher.exe", "the earlier launcher");
    const std::map<std::string, bool> parts = {
        {"Launcher/mynotes.txt.setup-part-1", true},
        {"Launcher/mynotes.txt.setup-part-" + gonePid, true},
        {"Launcher/Launcher.exe.setup-part-" + runningPid, true},
        {"Launcher/Launcher.exe.setup-part-0" + gonePid, true},
        {"Launcher/Launcher.exe.setup-part-" + gonePid + "x", true},
        {"Launcher/Launcher.exe.setup-part-" + gonePid, false},
        {"Launcher/a.bin.setup-part-" + gonePid, false},
    };
    for (const auto& [path, stays] : parts)
        WriteSandboxFile("home/Velmora/" + path, "mine");
    payload.Add("Launcher\\a.bin", "a");
    payload.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
    EXPECT_EQ(Run(), 1u);
    for (const auto& [path, stays] : parts)
        EXPECT_EQ(fs::exists(install / path), stays) << path;
    running->Terminate(1);
    running->Wait();
    telemetry.TakeEvents();
}

TEST_F(InstallWorkerTest, AWriteThatFallsShortIsAFailureNotACrash) {
    payload.Add("Launcher\\small.bin", "s");
    payload.Add("Launcher\\big.bin", std::string(256 * 1024, 'b'));
    payload.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
    // A file-size limit makes the write fall short as a full disk would.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = 64 * 1024;
    // The limit is the whole process's: no telemetry thread may run across its change.
    ASSERT_TRUE(WaitForBiEvents(20000));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const uint32_t result = Run();
    const bool eventsEnded = WaitForBiEvents(20000);
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_TRUE(eventsEnded);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(result, 0u);
    EXPECT_EQ(ReadWholeFile(install / "Launcher" / "small.bin"), "s");
    EXPECT_FALSE(fs::exists(install / "Launcher" / "big.bin"));
    EXPECT_EQ(TreeOf(install / "Launcher").size(), 1u) << "no partial file stays";
    ExpectNoFinalSteps();
    EXPECT_EQ(EventSet(), (Events{{L"LE_PC_InstallFail", L"write file"}}));
}

TEST_F(InstallWorkerTest, AWindowThatEndsStopsTheWorkerBeforeAnyFinalStep) {
    for (int stopAt : {50, 100}) {
        SCOPED_TRACE(stopAt);
        fs::remove_all(install);
        TestPayload files;
        files.Add("Launcher\\a.bin", "a");
        files.Add("Launcher\\Launcher.exe", FakeLauncherBytes());
        job.records.clear();
        job.ending = false;
        job.find = files.Finder();
        window.onProgress = [&](int percentage) {
            if (percentage == stopAt) {
                job.ending = true;
            }
        };
        EXPECT_EQ(RunInstallWorker(job), 0u);
        EXPECT_EQ(fs::exists(install / "Launcher" / "Launcher.exe"), stopAt == 100);
        ExpectNoFinalSteps();
    }
    EXPECT_TRUE(telemetry.TakeEvents().empty());
}

}  // namespace
}  // namespace velmora::test
