#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/base/FolderTree.h"
#include "platform/base/LastError.h"
#include "platform/base/MachineLock.h"
#include "platform/base/Registry.h"
#include "platform/base/Shell.h"
#include "platform/base/Text.h"
#include "setup/core/InstallFolders.h"
#include "tests/support/MountNamespace.h"
#include "tests/support/Sandbox.h"
#include "tests/support/WithoutPermissionOverride.h"
#include "tests/uninstall/InstallFixture.h"
#include "uninstall/InstallGuard.h"
#include "uninstall/RemovalSteps.h"
#include "uninstall/RunUninstall.h"
#include "uninstall/UninstallStrings.h"

namespace fs = std::filesystem;
using namespace plat;
using namespace uninstall_test;

namespace {

class Removal : public ::testing::Test {
protected:
    void SetUp() override {
        RecordedMessages().clear();
        install_ = MakeFixtureInstall();
    }

    // Runs the worker's body on this thread and returns what it posted.
    std::vector<PostedMessage> Run() { return RunAndCollect(recorder_); }

    static std::vector<PostedMessage> RunAndCollect(MessageRecorder& recorder) {
        EXPECT_EQ(UninstallThreadProc(recorder.Window(), RecordMessage), 0u);
        return recorder.Collect();
    }

    // The posts of a pass over `count` files.
    static std::vector<PostedMessage> PassPosts(size_t count) {
        std::vector<PostedMessage> posts = {{WM_UNINSTALL_PAGE, 1, 0}};
        for (size_t i = 0; i <= count; ++i)
            posts.push_back({WM_UNINSTALL_PROGRESS, i, static_cast<LPARAM>(count)});
        posts.push_back({WM_UNINSTALL_PROGRESS, 100, 100});
        posts.push_back({WM_UNINSTALL_PAGE, 2, 0});
        return posts;
    }

    static std::vector<PostedMessage> RefusalPosts() {
        return {{WM_UNINSTALL_PAGE, 1, 0}, {WM_UNINSTALL_PAGE, 0, 0}};
    }

    static size_t CountFiles(const fs::path& folder) {
        size_t count = 0;
        for (const std::string& entry : TreeListing(folder))
            count += fs::is_directory(fs::status(folder / entry)) ? 0 : 1;  // links to folders are folders
        return count;
    }

    void ExpectUntouched(const std::vector<std::string>& before) {
        EXPECT_EQ(TreeListing(install_.folder), before);
        EXPECT_TRUE(EntryExists());
        for (const fs::path& shortcut : ShortcutFiles(install_.folder, "Velmora"))
            EXPECT_TRUE(fs::exists(shortcut)) << shortcut;
    }

    FixtureInstall install_;
    MessageRecorder recorder_;
};

TEST_F(Removal, RemovesEntryShortcutsFilesAndFoldersButNothingOutside) {
    const fs::path outside = velmora::test::SandboxDir() / "outside";
    fs::create_directories(outside / "deep");
    std::ofstream(outside / "deep" / "keep.txt") << "keep";
    fs::create_directory_symlink(outside, install_.folder / "client" / "linked-folder");
    fs::create_symlink(outside / "deep" / "keep.txt", install_.folder / "client" / "linked-file");
    std::ofstream(install_.folder / "client" / ".hidden") << "h";
    fs::create_directories(install_.folder / "client" / "back\\slash");
    std::ofstream(install_.folder / "client" / "back\\slash" / "a\\b") << "ab";
    fs::permissions(install_.game, fs::perms::owner_read);  // read-only
    RegKeyPtr key;
    ASSERT_EQ(RegCreateKey(Hive::LocalMachine, EntryKeyPath() + L"\\Sub\\Deeper", kKeyWow64_32Key, key), 0);
    ASSERT_EQ(RegCreateKey(Hive::CurrentUser, L"Software\\Velmora", 0, key), 0);
    Shortcut other;
    other.target = "/bin/true";
    const std::string desktop = GetSpecialFolder(SpecialFolder::Desktop);
    ASSERT_TRUE(CreateShortcut(desktop + "/Other.lnk", other));
    const size_t files = CountFiles(install_.folder);

    EXPECT_EQ(Run(), PassPosts(files));
    EXPECT_TRUE(RecordedMessages().empty());
    EXPECT_FALSE(fs::exists(fs::symlink_status(install_.folder)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(install_.folder.parent_path())));
    EXPECT_EQ(velmora::test::ReadWholeFile(outside / "deep" / "keep.txt"), "keep");
    EXPECT_FALSE(EntryExists());
    for (const fs::path& shortcut : ShortcutFiles(install_.folder, "Velmora"))
        EXPECT_FALSE(fs::exists(shortcut)) << shortcut;
    EXPECT_TRUE(fs::exists(ShortcutFileOf(desktop + "/Other.lnk")));
    EXPECT_EQ(RegOpenKey(Hive::CurrentUser, L"Software\\Velmora", 0, key), 0);
}

TEST_F(Removal, ShortcutsGoOnlyWhenTheyStartThisLauncherAndNoFolderIsMade) {
    // The user's own entry under the name the uninstall entry gives.
    const std::string desktop = GetSpecialFolder(SpecialFolder::Desktop);
    const std::string menu = GetSpecialFolder(SpecialFolder::StartMenu);
    Shortcut editor;
    editor.target = "/usr/bin/editor";
    ASSERT_TRUE(CreateShortcut(desktop + "/editor.lnk", editor));
    SetEntryValue(L"LinkName", L"editor");
    EXPECT_EQ(Run().back(), (PostedMessage{WM_UNINSTALL_PAGE, 2, 0}));
    EXPECT_TRUE(fs::exists(ShortcutFileOf(desktop + "/editor.lnk")));
    Shortcut kept;
    ASSERT_TRUE(ReadShortcut(desktop + "/editor.lnk", kept));
    EXPECT_EQ(kept.target, "/usr/bin/editor");
    EXPECT_FALSE(fs::exists(install_.folder));

    // Without a desktop and an applications folder the removal makes neither.
    install_ = MakeFixtureInstall();
    fs::remove_all(desktop);
    fs::remove_all(menu);
    MessageRecorder recorder;
    EXPECT_EQ(RunAndCollect(recorder).back(), (PostedMessage{WM_UNINSTALL_PAGE, 2, 0}));
    EXPECT_FALSE(fs::exists(desktop));
    EXPECT_FALSE(fs::exists(menu));
    EXPECT_FALSE(fs::exists(install_.folder));
}

// An uninstaller whose box tells the user that the launcher runs is at work no more: a second one
// started while the box shows is told the same, not that an uninstall runs.
void RefuseAgainWhileTheBoxShows(const std::wstring& text, HWND owner) {
    RecordMessage(text, owner);
    if (RecordedMessages().size() == 1) {
        MessageRecorder recorder;
        UninstallThreadProc(recorder.Window(), RecordMessage);
    }
}

TEST_F(Removal, ARefusalBoxHoldsNoOtherUninstallBack) {
    const RunningCopy running(install_.folder / "Launcher" / "Launch.bin");
    const auto before = TreeListing(install_.folder);
    MessageRecorder recorder;
    EXPECT_EQ(UninstallThreadProc(recorder.Window(), RefuseAgainWhileTheBoxShows), 0u);
    EXPECT_EQ(recorder.Collect(), RefusalPosts());
    EXPECT_EQ(RecordedMessages(), (std::vector<std::wstring>{kRunning, kRunning}));
    ExpectUntouched(before);
}

TEST_F(Removal, RefusesWhileLauncherCopyOrGameRunsThenRemovesOnSecondPress) {
    const fs::path programs[] = {install_.folder / "Launcher" / "Launch.bin", install_.game};
    for (const fs::path& program : programs) {
        RecordedMessages().clear();
        RunningCopy running(program);
        const auto before = TreeListing(install_.folder);
        MessageRecorder recorder;
        EXPECT_EQ(RunAndCollect(recorder), RefusalPosts()) << program;
        EXPECT_EQ(RecordedMessages(), std::vector<std::wstring>{kRunning});
        ExpectUntouched(before);
    }
    EXPECT_EQ(Run(), PassPosts(CountFiles(install_.folder)));
    EXPECT_FALSE(fs::exists(install_.folder));
}

TEST_F(Removal, FileThatCannotBeDeletedStaysWithItsFolders) {
    RunningCopy helper(install_.folder / "client" / "tools" / "helper");
    const size_t files = CountFiles(install_.folder);
    EXPECT_EQ(Run(), PassPosts(files));
    EXPECT_EQ(TreeListing(install_.folder),
              (std::vector<std::string>{"client", "client/tools", "client/tools/helper"}));
    EXPECT_FALSE(EntryExists());
}

// The launcher a hard link to a read-only file of the user's: the link goes, the file keeps its
// content and its mode.
TEST_F(Removal, FilesGoWithoutTheirModeChanging) {
    const fs::path outside = velmora::test::WriteSandboxFile("users-own/kept.bin", "the user's");
    fs::permissions(outside, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::remove(install_.launcher);
    fs::create_hard_link(outside, install_.launcher);
    fs::permissions(install_.game, fs::perms::owner_read);
    EXPECT_EQ(Run(), PassPosts(CountFiles(install_.folder)));
    EXPECT_FALSE(fs::exists(install_.folder));
    EXPECT_EQ(velmora::test::ReadWholeFile(outside), "the user's");
    EXPECT_EQ(fs::status(outside).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// A folder that refuses changes is opened up through its own handle: its content goes, its
// files' modes untouched on the way.
TEST_F(Removal, ReadOnlyFoldersAreMadeWritableToEmptyThem) {
    const fs::path locked = install_.folder / "client" / "locked";
    velmora::test::WriteSandboxFile("home/Velmora/client/locked/inner/file.dat", "data");
    velmora::test::WriteSandboxFile("home/Velmora/client/locked/read-only.dat", "data");
    fs::permissions(locked / "read-only.dat", fs::perms::owner_read);
    const fs::perms readAndSearch = fs::perms::owner_read | fs::perms::owner_exec;
    fs::permissions(locked / "inner", readAndSearch);
    fs::permissions(locked, readAndSearch);
    fs::permissions(install_.folder, readAndSearch);
    const size_t files = CountFiles(install_.folder);
    std::string why;
    const bool ran = velmora::test::RunWithoutPermissionOverride(
        [&] {
            MessageRecorder recorder;
            EXPECT_EQ(RunAndCollect(recorder), PassPosts(files));
        },
        why);
    if (!ran)
        GTEST_SKIP() << why;
    EXPECT_FALSE(fs::exists(install_.folder));
}

// Two uninstallers on one installation: the one that finds the other at work says so and asks its
// window to close, having removed nothing; the other removes everything.
TEST_F(Removal, OneUninstallAtATime) {
    const auto before = TreeListing(install_.folder);
    {
        // The other uninstaller's removal is at work.
        std::unique_ptr<MachineLock> other;
        ASSERT_EQ(TakeMachineLock(kUninstallLockName, &other), MachineLockResult::kTaken);
        EXPECT_EQ(Run(), (std::vector<PostedMessage>{
                             {WM_UNINSTALL_PAGE, 1, 0}, {WM_CLOSE, 0, 0}, {WM_UNINSTALL_PAGE, 0, 0}}));
        EXPECT_EQ(RecordedMessages(), std::vector<std::wstring>{kAlreadyRunning});
        ExpectUntouched(before);
    }

    // Both started at once: exactly one pass, and the other refuses, whether it met the first at
    // work or found its entry gone already.
    RecordedMessages().clear();
    std::vector<PostedMessage> posts[2];
    std::atomic<int> started{0};
    const auto uninstaller = [&](int i) {
        MessageRecorder recorder;
        ++started;
        while (started < 2)
            std::this_thread::yield();
        posts[i] = RunAndCollect(recorder);
    };
    std::thread first(uninstaller, 0);
    std::thread second(uninstaller, 1);
    first.join();
    second.join();
    const PostedMessage finished{WM_UNINSTALL_PAGE, 2, 0};
    EXPECT_EQ((posts[0].back() == finished) + (posts[1].back() == finished), 1);
    EXPECT_FALSE(fs::exists(install_.folder));
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_TRUE(RecordedMessages()[0] == kAlreadyRunning || RecordedMessages()[0] == kNotFound)
        << WideToUtf8(RecordedMessages()[0]);
}

// The machine's state as a process that never had it open finds it, in a folder of its own: the
// store alone (no log of changes, no shared-memory file), and the lock file where `lockPlace`
// makes one. The machine-state variable names that folder from then on.
void MoveMachineStateTo(const fs::path& folder, const std::function<void(const fs::path&)>& lockPlace) {
    const fs::path from = getenv(velmora::test::kMachineStateVariable);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((from / "registry.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    fs::create_directories(folder);
    fs::copy_file(from / "registry.db", folder / "registry.db");
    if (lockPlace)
        lockPlace(folder / kUninstallLockName);
    setenv(velmora::test::kMachineStateVariable, folder.c_str(), 1);
}

// The machine folder read-only to the user (an administrator's, or a disk mounted read-only): the
// entry is read as it stands, and a removal that cannot delete it or cannot keep other
// uninstallers out says why and removes nothing.
TEST_F(Removal, AMachineFolderThatCannotBeWrittenIsReadAndNothingGoesWithoutItsEntry) {
    const fs::path outside = velmora::test::WriteSandboxFile("outside/kept.txt", "kept");
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> lockPlace;
        fs::perms taken;  // from the machine folder's mode
        std::wstring message;
    };
    const Case cases[] = {
        {"no lock file yet", nullptr, writable, UninstallFailure(IDS_NO_UNINSTALL_LOCK, kErrorAccessDenied)},
        {"a link in the lock file's place", [&](const fs::path& at) { fs::create_symlink(outside, at); },
         writable, UninstallFailure(IDS_NO_UNINSTALL_LOCK, kErrorAccessDenied)},
        {"the lock file an earlier uninstall left", [](const fs::path& at) { std::ofstream(at.string()); },
         writable, UninstallFailure(IDS_ENTRY_NOT_REMOVABLE, kErrorAccessDenied)},
        {"a folder closed to the user", [](const fs::path& at) { std::ofstream(at.string()); },
         fs::perms::all, UninstallFailure(IDS_ENTRY_NOT_READABLE, kErrorAccessDenied)},
    };
    const auto before = TreeListing(install_.folder);
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedMessages().clear();
        const fs::path machine = velmora::test::SandboxDir() / ("machine-" + std::to_string(++i));
        MoveMachineStateTo(machine, c.lockPlace);
        const auto machineBefore = TreeListing(machine);
        const fs::perms mode = fs::status(machine).permissions();
        fs::permissions(machine, c.taken, fs::perm_options::remove);
        std::string why;
        const bool ran = velmora::test::RunWithoutPermissionOverride(
            [&] {
                MessageRecorder recorder;
                EXPECT_EQ(RunAndCollect(recorder), RefusalPosts());
            },
            why);
        fs::permissions(machine, mode);
        if (!ran)
            GTEST_SKIP() << why;
        EXPECT_EQ(RecordedMessages(), std::vector<std::wstring>{c.message});
        EXPECT_EQ(TreeListing(machine), machineBefore);
        ExpectUntouched(before);
    }
    EXPECT_EQ(velmora::test::ReadWholeFile(outside), "kept");
}

// A link or a folder in the lock file's place kept no uninstaller out: now the second of two is
// told that an uninstall runs and changes nothing, and the link's target stays as it was.
TEST_F(Removal, ALockFileThatIsALinkOrAFolderStillKeepsASecondUninstallOut) {
    const fs::path outside = velmora::test::WriteSandboxFile("outside/kept.txt", "kept");
    const fs::path place = fs::path(getenv(velmora::test::kMachineStateVariable)) / kUninstallLockName;
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a link to a file of the user's", [&] { fs::create_symlink(outside, place); }},
        {"a link to a folder of the user's",
         [&] { fs::create_directory_symlink(outside.parent_path(), place); }},
        {"a folder", [&] { fs::create_directories(place / "inside"); }},
    };
    const auto before = TreeListing(install_.folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedMessages().clear();
        fs::remove(place);
        c.make();
        // The other uninstaller's removal is at work.
        std::unique_ptr<MachineLock> other;
        EXPECT_EQ(TakeMachineLock(kUninstallLockName, &other), MachineLockResult::kTaken);
        MessageRecorder recorder;
        EXPECT_EQ(RunAndCollect(recorder),
                  (std::vector<PostedMessage>{
                      {WM_UNINSTALL_PAGE, 1, 0}, {WM_CLOSE, 0, 0}, {WM_UNINSTALL_PAGE, 0, 0}}));
        EXPECT_EQ(RecordedMessages(), std::vector<std::wstring>{kAlreadyRunning});
        ExpectUntouched(before);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(place)));
    }
    EXPECT_EQ(velmora::test::ReadWholeFile(outside), "kept");
    EXPECT_EQ(Run(), PassPosts(CountFiles(install_.folder)));
    EXPECT_FALSE(fs::exists(install_.folder));
}

// Two uninstallers of a large installation, the second clicked once the first has deleted the
// entry and while it deletes the files: the second says that an uninstall runs and asks its window
// to close, having changed nothing; the first removes everything.
TEST_F(Removal, ASecondUninstallAfterTheEntryIsGoneSaysAnUninstallRuns) {
    const fs::path many = install_.folder / "client" / "many";
    fs::create_directories(many);
    for (int i = 0; i < 20000; ++i)
        std::ofstream(many / ("file" + std::to_string(i))) << i;
    const size_t files = CountFiles(install_.folder);
    std::atomic<bool> firstEnded{false};
    std::vector<PostedMessage> firstPosts;
    std::thread first([&] {
        MessageRecorder recorder;
        firstPosts = RunAndCollect(recorder);
        firstEnded = true;
    });
    for (int i = 0; i < 20000 && EntryExists(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool entryGone = !EntryExists();
    MessageRecorder recorder;
    const std::vector<PostedMessage> secondPosts = RunAndCollect(recorder);
    const bool firstStillAtWork = !firstEnded;
    first.join();
    EXPECT_TRUE(entryGone);
    EXPECT_TRUE(firstStillAtWork);
    EXPECT_EQ(secondPosts, (std::vector<PostedMessage>{
                               {WM_UNINSTALL_PAGE, 1, 0}, {WM_CLOSE, 0, 0}, {WM_UNINSTALL_PAGE, 0, 0}}));
    EXPECT_EQ(RecordedMessages(), std::vector<std::wstring>{kAlreadyRunning});
    EXPECT_EQ(firstPosts, PassPosts(files));
    EXPECT_FALSE(fs::exists(install_.folder));
}

// Another volume inside the installation: a file system mounted there, or a folder of the user's
// bound there from the same disk. Neither is entered, its mount point and the folders above it stay.
TEST_F(Removal, MountedFoldersAreNeitherEnteredNorRemoved) {
    const fs::path mountPoint = install_.folder / "client" / "data" / "mounted";
    const fs::path users = velmora::test::SandboxDir() / "users-own";
    for (const velmora::test::VolumeToMount& c : velmora::test::VolumesToMount(users.string())) {
        SCOPED_TRACE(c.what);
        install_ = MakeFixtureInstall();
        fs::create_directories(mountPoint);
        velmora::test::WriteSandboxFile("users-own/photos/one.jpg", "photo");
        const size_t files = CountFiles(install_.folder);
        std::string why;
        const bool ran = velmora::test::RunInOwnMountNamespace(
            [&] {
                ASSERT_EQ(c.mountAt(mountPoint.string()), 0);
                velmora::test::WriteSandboxFile("home/Velmora/client/data/mounted/mine.txt", "mine");
                const auto mounted = TreeListing(mountPoint);
                MessageRecorder recorder;
                EXPECT_EQ(RunAndCollect(recorder), PassPosts(files));
                EXPECT_EQ(TreeListing(mountPoint), mounted);
                std::vector<std::string> left;
                for (const std::string& entry : TreeListing(install_.folder)) {
                    if (entry.rfind("client/data/mounted/", 0) != 0)
                        left.push_back(entry);
                }
                EXPECT_EQ(left, (std::vector<std::string>{"client", "client/data", "client/data/mounted"}));
            },
            why);
        if (!ran)
            GTEST_SKIP() << why;
    }
    EXPECT_EQ(TreeListing(users), (std::vector<std::string>{"mine.txt", "photos", "photos/one.jpg"}));
}

// A volume mounted at the install folder, as a game disk at the default folder: setup takes the
// folder for what it is and installs into it; the removal empties it and leaves the folder the
// volume is mounted on, with the volume still there.
TEST_F(Removal, AVolumeMountedAtTheInstallFolderIsInstalledIntoThenEmptied) {
    const fs::path mountPoint = install_.folder;
    const fs::path disk = velmora::test::SandboxDir() / "disk";
    for (const velmora::test::VolumeToMount& c : velmora::test::VolumesToMount(disk.string())) {
        SCOPED_TRACE(c.what);
        fs::remove_all(mountPoint);
        fs::create_directories(mountPoint);
        fs::create_directories(disk);
        std::string why;
        const bool ran = velmora::test::RunInOwnMountNamespace(
            [&] {
                ASSERT_EQ(c.mountAt(mountPoint.string()), 0);
                const InstallFolderCheck judged = CheckInstallFolder(DefaultInstallFolder());
                ASSERT_EQ(judged.problem, L"");
                install_ = MakeFixtureInstall(std::string(), judged.folder);
                ASSERT_EQ(install_.folder, mountPoint);
                MessageRecorder recorder;
                EXPECT_EQ(RunAndCollect(recorder), PassPosts(CountFiles(mountPoint)));
                EXPECT_FALSE(EntryExists());
                EXPECT_TRUE(fs::is_directory(mountPoint));
                EXPECT_EQ(TreeListing(mountPoint), std::vector<std::string>{});
                const std::unique_ptr<FolderTree> still = FolderTree::Open(mountPoint.string());
                ASSERT_NE(still, nullptr);
                EXPECT_TRUE(still->RootIsMountPoint());
            },
            why);
        if (!ran)
            GTEST_SKIP() << why;
    }
    EXPECT_EQ(TreeListing(disk), std::vector<std::string>{});
}

// Every file and folder below the sandbox, the machine state (the registry store) aside.
std::vector<std::string> SandboxListing() {
    std::vector<std::string> entries;
    for (const std::string& entry : TreeListing(velmora::test::SandboxDir())) {
        if (entry.rfind("machine", 0) != 0)
            entries.push_back(entry);
    }
    return entries;
}

fs::path OtherCase(const fs::path& path) {
    std::string name = path.filename().string();
    for (char& c : name)
        c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c)
                                                                          : std::toupper(c));
    return path.parent_path() / name;
}

void WriteLauncherIn(const fs::path& folder) {
    fs::create_directories(folder / "Launcher");
    std::ofstream(folder / "Launcher" / "Launcher.exe") << "launcher";
}

TEST_F(Removal, EntryThatIsNotPlainlyAnInstallationDeletesNothing) {
    const fs::path sandbox = velmora::test::SandboxDir();
    const fs::path home = sandbox / "home";
    const fs::path documents = home / "Documents";
    const fs::path games = home / "Games";
    const fs::path elsewhere = sandbox / "elsewhere";
    // Folders that hold the installer's shape without being an installation of their own.
    WriteLauncherIn(sandbox);
    WriteLauncherIn(home);
    velmora::test::WriteSandboxFile("home/Documents/notes.txt", "notes");
    velmora::test::WriteSandboxFile("home/Documents/Launcher.exe", "mine");
    velmora::test::WriteSandboxFile("home/Documents/Launcher/Launcher.exe", "mine");
    velmora::test::WriteSandboxFile("home/Documents/Launcher/notes.txt", "notes");
    velmora::test::WriteSandboxFile("home/Games/Other/save.dat", "save");
    WriteLauncherIn(games / "Velmora");
    velmora::test::WriteSandboxFile("elsewhere/data/file", "x");
    velmora::test::WriteSandboxFile("beyond/Inst/data/file", "x");
    WriteLauncherIn(sandbox / "beyond" / "Inst");
    fs::create_directory_symlink(sandbox, sandbox / "alias");
    fs::create_directory_symlink(sandbox / "beyond", home / "via");
    const fs::path otherLauncher = sandbox / "other" / "Launcher";
    fs::create_directories(otherLauncher);
    fs::copy_file(install_.launcher, otherLauncher / "Launcher.exe");

    const auto launcherIn = [](const fs::path& folder) { return (folder / "Launcher").wstring(); };
    struct Case {
        const char* what;
        std::wstring location;
        std::wstring launcherPath;
        std::wstring launcherRun = L"Launcher.exe";
        std::wstring linkName = L"Velmora";
    };
    const Case cases[] = {
        {"home folder", home.wstring(), launcherIn(home)},
        {"home in another case", OtherCase(home).wstring(), launcherIn(OtherCase(home))},
        {"home through a linked parent", (sandbox / "alias" / "home").wstring(),
         launcherIn(sandbox / "alias" / "home")},
        {"folder above home in another case", OtherCase(sandbox).wstring(), launcherIn(OtherCase(sandbox))},
        {"link in the middle of the path", (home / "via" / "Inst").wstring(),
         launcherIn(home / "via" / "Inst")},
        {"documents with a file named as the launcher", documents.wstring(), documents.wstring()},
        {"documents with another file as the launcher", documents.wstring(), launcherIn(documents),
         L"notes.txt"},
        {"the installation's parent folder", games.wstring(), launcherIn(games / "Velmora")},
        {"folder without the launcher", elsewhere.wstring(), launcherIn(elsewhere)},
        {"relative path", L"home\\Velmora", L"home\\Velmora\\Launcher"},
        {"step up", (install_.folder / ".." / "Velmora").wstring(),
         launcherIn(install_.folder / ".." / "Velmora")},
        {"drive letter", L"C:\\Velmora", L"C:\\Velmora\\Launcher"},
        {"launcher outside", install_.folder.wstring(), otherLauncher.wstring()},
        {"link name with a folder", install_.folder.wstring(), launcherIn(install_.folder), L"Launcher.exe",
         L"..\\..\\Velmora"},
        {"empty install location", L"", launcherIn(install_.folder)},
    };
    // The launcher is a folder, then a link to the real launcher, then its folder is a link.
    const std::function<void()> launcherShapes[] = {
        [&] { fs::create_directories(elsewhere / "Launcher" / "Launcher.exe"); },
        [&] {
            fs::remove_all(elsewhere / "Launcher");
            fs::create_directories(elsewhere / "Launcher");
            fs::create_symlink(install_.launcher, elsewhere / "Launcher" / "Launcher.exe");
        },
        [&] {
            fs::remove_all(elsewhere / "Launcher");
            fs::create_directory_symlink(install_.launcher.parent_path(), elsewhere / "Launcher");
        },
    };
    const auto before = TreeListing(install_.folder);
    const auto refuses = [&](const Case& c, const std::string& what) {
        RecordedMessages().clear();
        WriteEntry(install_.folder);
        SetEntryValue(L"InstallLocation", c.location);
        SetEntryValue(L"LauncherPath", c.launcherPath);
        SetEntryValue(L"LauncherRun", c.launcherRun);
        SetEntryValue(L"LinkName", c.linkName);
        const auto sandboxBefore = SandboxListing();
        MessageRecorder recorder;
        EXPECT_EQ(RunAndCollect(recorder), RefusalPosts()) << what;
        EXPECT_EQ(RecordedMessages(), std::vector<std::wstring>{kNotFound}) << what;
        ExpectUntouched(before);
        EXPECT_EQ(SandboxListing(), sandboxBefore) << what;
    };
    for (const Case& c : cases)
        refuses(c, c.what);
    for (size_t i = 0; i < std::size(launcherShapes); ++i) {
        launcherShapes[i]();
        refuses(cases[8], "launcher shape " + std::to_string(i));
    }
    // The home folder named through a link as $HOME, and the entry naming the real one.
    const fs::path linkedHome = sandbox / "linked-home";
    fs::create_directory_symlink(home, linkedHome);
    setenv("HOME", linkedHome.c_str(), 1);
    refuses({"home named by its real path", home.wstring(), launcherIn(home)}, "home behind $HOME's link");
    setenv("HOME", home.c_str(), 1);

    ASSERT_EQ(RegDeleteTree(Hive::LocalMachine, EntryKeyPath(), kKeyWow64_32Key), 0);
    RecordedMessages().clear();
    EXPECT_EQ(Run(), RefusalPosts());
    EXPECT_EQ(RecordedMessages(), std::vector<std::wstring>{kNotFound});
    EXPECT_EQ(TreeListing(install_.folder), before);
}

// Home reached from below: a folder met in the tree is home itself, through a bind mount. The
// removal refuses as a whole before anything goes.
TEST_F(Removal, HomeMetAnywhereInTheTreeRefusesTheWholeRemoval) {
    const fs::path home = velmora::test::SandboxDir() / "home";
    const fs::path store = velmora::test::SandboxDir() / "store";
    WriteLauncherIn(store);
    velmora::test::WriteSandboxFile("store/data/notes.txt", "notes");
    fs::create_directories(install_.folder / "client" / "home");
    struct Case {
        const char* what;
        fs::path installFolder;
        fs::path source, target;
    };
    const Case cases[] = {
        {"home bound from a folder of the tree", store, store / "data", home},
        {"home bound inside the tree", install_.folder, home, install_.folder / "client" / "home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedMessages().clear();
        WriteEntry(c.installFolder);
        const auto storeBefore = TreeListing(store);
        const auto installBefore = TreeListing(install_.folder);
        std::string why;
        const bool ran = velmora::test::RunInOwnMountNamespace(
            [&] {
                ASSERT_EQ(mount(c.source.c_str(), c.target.c_str(), nullptr, MS_BIND, nullptr), 0);
                MessageRecorder recorder;
                EXPECT_EQ(RunAndCollect(recorder), RefusalPosts());
                EXPECT_EQ(RecordedMessages(), std::vector<std::wstring>{kNotFound});
                EXPECT_TRUE(EntryExists());
            },
            why);
        if (!ran)
            GTEST_SKIP() << why;
        EXPECT_EQ(TreeListing(store), storeBefore);
        EXPECT_EQ(TreeListing(install_.folder), installBefore);
    }
}

// Home reached through a link, as where /home links to /var/home: setup records the real folder,
// which the removal reaches without passing a link.
TEST_F(Removal, AnInstallBelowAHomeReachedThroughALinkIsRemoved) {
    const fs::path real = velmora::test::SandboxDir() / "var" / "home";
    fs::create_directories(real);
    fs::create_directory_symlink(real, velmora::test::SandboxDir() / "linked-home");
    setenv("HOME", (velmora::test::SandboxDir() / "linked-home").c_str(), 1);
    const InstallFolderCheck judged = CheckInstallFolder(DefaultInstallFolder());
    ASSERT_EQ(judged.problem, L"");
    install_ = MakeFixtureInstall(std::string(), judged.folder);
    EXPECT_EQ(install_.folder, real / "Velmora");
    EXPECT_EQ(Run(), PassPosts(CountFiles(install_.folder)));
    EXPECT_FALSE(fs::exists(install_.folder));
    EXPECT_FALSE(EntryExists());
}

// The system's own folders are checked without a removal run: a fault here must not reach rm.
TEST(InstallGuard, RefusesSystemFolders) {
    const wchar_t* const locations[] = {L"/",           L"\\",   L"/usr",  L"/usr/",   L"//usr//",
                                        L"/usr/bin/..", L"/tmp", L"/proc", L"/dev/shm"};
    for (const wchar_t* location : locations) {
        UninstallEntry entry;
        entry.InstallLocation = location;
        entry.LauncherPath = std::wstring(location) + L"/Launcher";
        entry.LauncherRun = L"Launcher.exe";
        entry.LinkName = L"Velmora";
        EXPECT_EQ(OpenInstallFolder(entry), nullptr) << WideToUtf8(location);
    }
}

// Rows a damaged store may hold below the uninstall key: a sub-key listed under a name that leads
// nowhere, and one whose name is empty (it names the key itself).
TEST(DeleteRegKeyTree, DamagedStoreEndsTheDeletionWithAFailure) {
    const std::wstring keyPath = EntryKeyPath();
    const std::string lowered = WideToUtf8(ToLowerWide(keyPath));
    for (const char* name : {"Elsewhere", ""}) {
        RegKeyPtr key;
        ASSERT_EQ(RegCreateKey(Hive::LocalMachine, keyPath + L"\\Sub", kKeyWow64_32Key, key), 0);
        key.reset();
        const std::string store = std::string(getenv("VELMORA_MACHINE_DIR")) + "/registry.db";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO keys(path, parent, name) VALUES(?1, ?2, ?3)", -1,
                                     &insert, nullptr),
                  SQLITE_OK);
        const std::string path = lowered + "\\damaged";
        sqlite3_bind_text(insert, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, lowered.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, name, -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        sqlite3_close(db);

        EXPECT_FALSE(DeleteRegKeyTree(Hive::LocalMachine, keyPath)) << name;
        ASSERT_EQ(RegDeleteTree(Hive::LocalMachine, keyPath, kKeyWow64_32Key), 0);
    }
}

}  // namespace
