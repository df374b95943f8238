/*
 * Checks special folders, shortcut files and URL opening inside a sandboxed home. Relative paths
 * such as "bin" and absolute ones below SandboxDir()/work name the same place, so the tests need
 * the sandbox's work folder as current folder. The shortcut test writes an entry, reads it back
 * and then deletes it. The URL tests put their own xdg-open script first on PATH and restore PATH
 * before they assert, so a failed assertion cannot leave it changed.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <iterator>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Shell.h"
#include "tests/support/Sandbox.h"

using namespace plat;
using velmora::test::ReadWholeFile;
using velmora::test::SandboxDir;
using velmora::test::WriteSandboxFile;
namespace fs = std::filesystem;

TEST(Shell, SpecialFoldersComeFromXdgAndAreCreated) {
    struct Case {
        SpecialFolder folder;
        fs::path expected;
    };
    const Case cases[] = {
        {SpecialFolder::Desktop, SandboxDir() / "home/Desktop"},
        {SpecialFolder::StartMenu, SandboxDir() / "home/.local/share/applications"},
        {SpecialFolder::StartMenuPrograms, SandboxDir() / "home/.local/share/applications"},
        {SpecialFolder::ApplicationData, SandboxDir() / "home/.config"},
        {SpecialFolder::LocalApplicationData, SandboxDir() / "home/.local/share"},
    };
    for (const Case& c : cases) {
        // The lookup has to come before the directory check, because the lookup is what creates
        // the folder.
        EXPECT_EQ(GetSpecialFolder(c.folder), c.expected.string());
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
    std::string temp = GetTempFolder();
    // GetTempFolder ends in a slash and GetSpecialFolder does not, hence the one added here.
    EXPECT_EQ(GetSpecialFolder(SpecialFolder::Temporary) + "/", temp);

    // Without XDG_DESKTOP_DIR: the user-dirs.dirs entry.
    unsetenv("XDG_DESKTOP_DIR");
    // The reader has to skip the comment line, strip the quotes and replace $HOME with the sandbox
    // home.
    WriteSandboxFile("home/.config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(GetSpecialFolder(SpecialFolder::Desktop), (SandboxDir() / "home/Schreibtisch").string());
}

TEST(Shell, ShortcutsAreDesktopEntriesThatReadBackExactly) {
    fs::create_directories("My Games/Velmora/Launcher");
    const std::string desktop = GetSpecialFolder(SpecialFolder::Desktop);
    Shortcut written;
    written.target = "My Games\\Velmora\\Launcher\\Launcher.exe";
    // Holds the characters that need escaping, and ends in a blank. The Exec line expected below
    // has no place for that blank, yet ReadShortcut must return it, so the exact text cannot come
    // from the Exec words alone.
    written.arguments = "-x \"two words\" 100% $HOME `cmd` back\\slash ";
    written.workingFolder = "My Games\\Velmora\\Launcher";
    written.description = "Velmora";
    ASSERT_TRUE(CreateShortcut(desktop + "/Velmora.lnk", written));

    const std::string file = desktop + "/Velmora.desktop";
    EXPECT_EQ(ShortcutFileOf(desktop + "/Velmora.LNK"), desktop + "/Velmora.desktop");
    EXPECT_TRUE(PathExists(file));
    EXPECT_TRUE(PathExists(desktop + "\\Velmora.lnk"));  // the file calls on a shortcut's Windows name
    // Example for the Exec line below: the one backslash in back\slash becomes two by argument
    // quoting and four by value escaping, which a C++ literal spells as eight. The dollar sign
    // gets one backslash from quoting, doubled to two by value escaping.
    const std::string entry = ReadWholeFile(file);
    EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nName=Velmora\n"), std::string::npos);
    // Every argument quoted, the Exec-reserved characters escaped, then the value escaped again.
    EXPECT_NE(entry.find("Exec=\"My Games/Velmora/Launcher/Launcher.exe\" \"-x\" \"two words\" \"100%%\" "
                         "\"\\\\$HOME\" \"\\\\`cmd\\\\`\" \"back\\\\\\\\slash\"\n"),
              std::string::npos)
        << entry;
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    Shortcut read;
    ASSERT_TRUE(ReadShortcut(desktop + "/Velmora.lnk", read));
    EXPECT_EQ(read.target, written.target);
    EXPECT_EQ(read.arguments, written.arguments);
    EXPECT_EQ(read.workingFolder, written.workingFolder);
    EXPECT_EQ(read.description, written.description);

    // An entry written by something else is read from its Exec line.
    WriteSandboxFile(
        "work/other.desktop",
        "[Desktop Entry]\nName=Other\nExec=\"/opt/a b/run\" --flag \"x\\\\\"y\" %u\nPath=/opt\n");
    // Undoing the value escape turns the two backslashes before the inner quote into one, which
    // leaves that quote escaped inside its argument. The program loses its quotes, and the field
    // code %u is dropped from the arguments.
    ASSERT_TRUE(ReadShortcut("other.desktop", read));
    EXPECT_EQ(read.target, "/opt/a b/run");
    EXPECT_EQ(read.arguments, "--flag \"x\\\"y\"");
    EXPECT_EQ(read.workingFolder, "/opt");

    EXPECT_TRUE(DeleteShortcut(desktop + "/Velmora.lnk"));
    EXPECT_FALSE(PathExists(file));
    EXPECT_FALSE(DeleteShortcut(desktop + "/Velmora.lnk"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    ASSERT_TRUE(CreateShortcut(desktop + "/Velmora.lnk", written));
    // DeleteFile also accepts the shortcut's Windows name, here with a backslash and in different
    // case, and removes the .desktop file behind it.
    EXPECT_TRUE(DeleteFile(desktop + "\\velmora.LNK"));
    EXPECT_FALSE(PathExists(file));
    EXPECT_FALSE(ReadShortcut("missing.lnk", read));
}

TEST(Shell, OpenUrlPassesTheUrlAsOneArgumentWithoutAShell) {
    // A stand-in xdg-open on PATH records its arguments.
    fs::create_directories("bin");
    const std::string record = (SandboxDir() / "work/args").string();
    WriteSandboxFile("work/bin/xdg-open",
                     "#!/bin/sh\nfor a in \"$@\"; do printf '<%s>' \"$a\"; done > " + record + "\n");
    fs::permissions("bin/xdg-open", fs::perms::owner_all);
    const std::string path = getenv("PATH");
    setenv("PATH", ((SandboxDir() / "work/bin").string() + ":" + path).c_str(), 1);
    // A shell would split this at the blank, the semicolon and the ampersand and run touch and id.
    // The script puts each argument in its own angle brackets, so one pair around the whole URL
    // proves a single argument.
    const std::string url = "http://127.0.0.1/a b;touch pwned&x=$(id)";
    const bool opened = OpenUrl(url);
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(opened);
    // The script writes its record in its own time, so poll for up to 500 times 10 ms, about 5
    // seconds.
    for (int i = 0; i < 500 && ReadWholeFile(record).empty(); ++i)
        usleep(10000);
    EXPECT_EQ(ReadWholeFile(record), "<" + url + ">");
    EXPECT_FALSE(fs::exists("pwned"));
    // xdg-open would take text with leading dashes as an option, so OpenUrl has to refuse it.
    EXPECT_FALSE(OpenUrl("--help"));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

// The threads of this process.
size_t ThreadCount() {
    // The kernel lists one entry per thread here, and directory_iterator skips "." and "..", so
    // the distance is the thread count.
    return static_cast<size_t>(
        std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

TEST(Shell, OpenUrlLeavesNoThreadAndNoChildWhileTheBrowserRuns) {
    // A stand-in xdg-open that stays for a while, as a browser does.
    fs::create_directories("bin");
    // With exec the sleep replaces the shell, so the started process itself stays for 5 seconds
    // while the checks below run.
    WriteSandboxFile("work/bin/xdg-open", "#!/bin/sh\nexec sleep 5\n");
    fs::permissions("bin/xdg-open", fs::perms::owner_all);
    const std::string path = getenv("PATH");
    setenv("PATH", ((SandboxDir() / "work/bin").string() + ":" + path).c_str(), 1);
    const size_t threadsBefore = ThreadCount();
    bool allOpened = true;
    for (int i = 0; i < 20; ++i) {
        // OpenUrl stands left of the && so that it is still called after an earlier failure.
        allOpened = OpenUrl("https://127.0.0.1/" + std::to_string(i)) && allOpened;
    }
    const size_t threadsAfter = ThreadCount();
    siginfo_t child{};
    // WNOHANG keeps this from blocking, and WNOWAIT leaves an ended child in place. Only a process
    // without children gets -1 with ECHILD; a child still running would give 0 and fail the check
    // too.
    const int waited = waitid(P_ALL, 0, &child, WEXITED | WNOHANG | WNOWAIT);
    // Saved at once, because the calls below may overwrite errno.
    const int waitError = errno;
    // Without xdg-open the open fails.
    setenv("PATH", (SandboxDir() / "work/empty").string().c_str(), 1);
    const bool openedWithout = OpenUrl("https://127.0.0.1/");
    setenv("PATH", path.c_str(), 1);

    EXPECT_TRUE(allOpened);
    EXPECT_EQ(threadsAfter, threadsBefore);
    EXPECT_TRUE(waited == -1 && waitError == ECHILD) << "a child of ours is left";
    EXPECT_FALSE(openedWithout);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}
