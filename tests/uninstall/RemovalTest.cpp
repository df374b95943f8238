#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/Registry.h"
#include "platform/base/Shell.h"
#include "platform/base/Text.h"
#include "tests/support/Sandbox.h"
#include "tests/uninstall/InstallFixture.h"
#include "uninstall/InstallGuard.h"
#include "uninstall/RunUninstall.h"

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
            count += fs::is_directory(fs::symlink_status(folder / entry)) ? 0 : 1;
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

TEST_F(Removal, EntryThatIsNotPlainlyAnInstallationDeletesNothing) {
    const fs::path home = velmora::test::SandboxDir() / "home";
    const fs::path elsewhere = velmora::test::SandboxDir() / "elsewhere";
    fs::create_directories(elsewhere / "data");
    std::ofstream(elsewhere / "data" / "file") << "x";
    const fs::path otherLauncher = velmora::test::SandboxDir() / "other" / "Launcher";
    fs::create_directories(otherLauncher);
    fs::copy_file(install_.launcher, otherLauncher / "Launcher.exe");
    struct Case {
        const char* what;
        const wchar_t* name;
        std::wstring value;
    };
    const Case cases[] = {
        {"home folder", L"InstallLocation", home.wstring()},
        {"folder without the launcher", L"InstallLocation", elsewhere.wstring()},
        {"relative path", L"InstallLocation", L"home\\Velmora"},
        {"step up", L"InstallLocation", (install_.folder / ".." / "Velmora").wstring()},
        {"launcher outside", L"LauncherPath", otherLauncher.wstring()},
        {"link name with a folder", L"LinkName", L"..\\..\\Velmora"},
        {"empty install location", L"InstallLocation", L""},
    };
    const auto before = TreeListing(install_.folder);
    const auto homeBefore = TreeListing(home);
    for (const Case& c : cases) {
        RecordedMessages().clear();
        WriteEntry(install_.folder);
        SetEntryValue(c.name, c.value);
        MessageRecorder recorder;
        EXPECT_EQ(RunAndCollect(recorder), RefusalPosts()) << c.what;
        EXPECT_EQ(RecordedMessages(), std::vector<std::wstring>{kNotFound}) << c.what;
        ExpectUntouched(before);
        EXPECT_EQ(TreeListing(home), homeBefore) << c.what;
        EXPECT_EQ(TreeListing(elsewhere), (std::vector<std::string>{"data", "data/file"})) << c.what;
    }
    ASSERT_EQ(RegDeleteTree(Hive::LocalMachine, EntryKeyPath(), kKeyWow64_32Key), 0);
    RecordedMessages().clear();
    EXPECT_EQ(Run(), RefusalPosts());
    EXPECT_EQ(RecordedMessages(), std::vector<std::wstring>{kNotFound});
    EXPECT_EQ(TreeListing(install_.folder), before);
}

// The system's own folders are checked without a removal run: a fault here must not reach rm.
TEST(InstallGuard, RefusesSystemFolders) {
    struct Case {
        const wchar_t* location;
        const wchar_t* launcherPath;
        const wchar_t* launcherRun;
    };
    const Case cases[] = {
        {L"/", L"/usr/bin", L"env"},
        {L"\\", L"\\usr\\bin", L"env"},
        {L"/usr", L"/usr/bin", L"env"},
        {L"/usr/", L"/usr/bin", L"env"},
        {L"//usr//", L"/usr/bin", L"env"},
        {L"/usr/bin/..", L"/usr/bin", L"env"},
        {L"C:\\Velmora", L"C:\\Velmora\\Launcher", L"Launcher.exe"},
    };
    for (const Case& c : cases) {
        UninstallEntry entry;
        entry.InstallLocation = c.location;
        entry.LauncherPath = c.launcherPath;
        entry.LauncherRun = c.launcherRun;
        entry.LinkName = L"Velmora";
        EXPECT_EQ(PlainInstallFolder(entry), "") << WideToUtf8(c.location);
    }
}

}  // namespace
