// Launcher.exe on an X server (run under Xvfb): the ready window shows the pictures the launcher
// paints off screen, at the top-left corner of the screen, and a real click on the start button
// at its place from the layout starts the game; a launcher folder that cannot be written is told
// in the launcher's box; a working copy started by hand hands nothing it inherited on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/WindowTree.h"
#include "tests/fixtures/server/FaultRule.h"
#include "tests/launcher/e2e/LauncherEndToEndSupport.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/XScreen.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// The start button's place and size (layout of the main window, which opens at the screen's
// origin), its normal and disabled pictures.
constexpr int kStartX = 985;
constexpr int kStartY = 633;
constexpr uint32_t kStartNormal = 145;
constexpr uint32_t kStartDisabled = 143;
// The window's minimise button: its place and its normal picture.
constexpr int kMinimiseX = 1165;
constexpr int kMinimiseY = 23;
constexpr uint32_t kMinimiseNormal = 151;

bool WaitForScreenPixel(int x, int y, plat::COLORREF colour, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ScreenPixel(x, y) == colour) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(LauncherScreenTest, TheReadyWindowOnScreenAndAClickOnStart) {
    const plat::Image background = plat::Image::LoadResource(130);
    const plat::Image fill = plat::Image::LoadResource(131);
    const plat::Image start = plat::Image::LoadResource(kStartNormal);
    const plat::Image disabled = plat::Image::LoadResource(kStartDisabled);
    ASSERT_FALSE(background.IsNull() || fill.IsNull() || start.IsNull() || disabled.IsNull());
    // A point of the button where the enabled and the disabled pictures differ.
    plat::Point probe{start.Width() / 2, start.Height() / 2};
    for (int x = 4;
         x < start.Width() - 4 && start.GetPixel(probe.x, probe.y) == disabled.GetPixel(probe.x, probe.y);
         ++x) {
        probe = plat::Point{x, start.Height() / 2};
    }
    ASSERT_NE(start.GetPixel(probe.x, probe.y), disabled.GetPixel(probe.x, probe.y));

    // Keep the pointer off the window, so that no button shows its hover picture.
    MovePointer(1900, 1000);
    LauncherRun run;
    ASSERT_TRUE(run.Start(false));
    const bool ready =
        WaitForScreenPixel(kStartX + probe.x, kStartY + probe.y, start.GetPixel(probe.x, probe.y), 120);
    if (!ready) {
        SaveScreenPng((fs::current_path() / "screen.png").string());
    }
    ASSERT_TRUE(ready) << run.Logs();

    // The background where no control lies, the filled progress bar and the start button.
    const plat::Point backgroundPoints[] = {{700, 40}, {640, 500}, {900, 700}};
    for (plat::Point p : backgroundPoints) {
        if (background.GetPixel(p.x, p.y) != plat::RGB(255, 255, 255)) {
            EXPECT_EQ(ScreenPixel(p.x, p.y), background.GetPixel(p.x, p.y)) << p.x << "," << p.y;
        }
    }
    // The bar's filled part starts one pixel inside it (33, 645) with the fill picture's first tile.
    EXPECT_EQ(ScreenPixel(33 + 1 + 20, 645 + 1 + 5), fill.GetPixel(20, 5));
    EXPECT_EQ(ScreenPixel(kStartX + 20, kStartY + 20), start.GetPixel(20, 20));

    ASSERT_TRUE(ClickAt(kStartX + start.Width() / 2, kStartY + start.Height() / 2));
    ASSERT_TRUE(run.WaitForLauncherEnd(60)) << run.Logs();
    const std::vector<std::string> record = run.WaitForGameRecord(30);
    ASSERT_EQ(record.size(), 2u) << run.Logs();
    EXPECT_EQ(record[0], "..\\client\\Velmora.exe -runbin ");
}

// Starts the program in `folder`, which the child sees read-only (a read-only bind mount in a
// mount namespace of its own: permission bits alone do not stop root). The child's pid, or -1
// when this system gives no mount namespace.
pid_t StartInReadOnlyFolder(const std::string& program, const fs::path& folder) {
    const std::string path = fs::absolute(folder).string();
    int ready[2];
    if (pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        const bool readOnly =
            unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
            mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0 &&
            chdir(path.c_str()) == 0;
        const char answer = readOnly ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1 || !readOnly) {
            _exit(77);
        }
        close(ready[1]);
        execl(program.c_str(), "Launcher.exe", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    char answer = 'n';
    const bool told = read(ready[0], &answer, 1) == 1;
    close(ready[0]);
    if (child > 0 && (!told || answer != 'y')) {
        waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

TEST(LauncherScreenTest, ALauncherFolderThatCannotBeWrittenIsToldInTheBox) {
    const plat::Image box = plat::Image::LoadResource(132);
    const plat::Image confirm = plat::Image::LoadResource(137);
    ASSERT_FALSE(box.IsNull() || confirm.IsNull());
    fs::create_directories("inst/Launcher");
    fs::copy_file(LauncherProgramPath(), "inst/Launcher/Launcher.exe");
    MovePointer(1900, 1000);
    const pid_t launcher =
        StartInReadOnlyFolder(fs::absolute("inst/Launcher/Launcher.exe").string(), "inst/Launcher");
    if (launcher < 0) {
        GTEST_SKIP() << "no mount namespace here";
    }
    // The box has no owner: it stands in the middle of the screen, its Confirm button at (265, 190).
    const int left = (1920 - box.Width()) / 2;
    const int top = (1080 - box.Height()) / 2;
    const plat::Point button{left + 265 + confirm.Width() / 2, top + 190 + confirm.Height() / 2};
    const bool shown = WaitForScreenPixel(button.x, button.y,
                                          confirm.GetPixel(confirm.Width() / 2, confirm.Height() / 2), 30);
    if (!shown) {
        SaveScreenPng((fs::current_path() / "screen.png").string());
    }
    EXPECT_TRUE(shown) << "no box";
    bool titled = false;
    for (const ScreenWindow& window : MappedTopLevelWindows()) {
        titled = titled || window.title == "Attention";
    }
    EXPECT_TRUE(titled);
    if (shown) {
        EXPECT_TRUE(ClickAt(button.x, button.y));
    }
    int status = 0;
    ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(fs::exists("inst/Launcher/Launch.bin"));
}

// The files a process has open, as the paths its descriptors lead to.
std::vector<fs::path> OpenFiles(pid_t pid) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code linkError;
        files.push_back(fs::read_symlink(entry.path(), linkError));
    }
    return files;
}

std::string ProgramOf(pid_t pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename().string();
}

// Starts the working copy by hand as a starter would that left open descriptors 5 and 7 on files
// outside, and a descriptor 3 announced as the folder's lock: the folder's real lock (which the
// working copy keeps while it closes everything above it) or a file that is no folder. Neither the
// working copy nor the browser's processes hold what it inherited but the lock.
void ExpectAStartByHandToPassNothingItInherited(bool realLock) {
    LauncherRun run;
    // The working copy started by hand; no self patch, so that its window stays.
    const fs::path folder = fs::absolute(run.LauncherFolder());
    fs::copy_file(folder / "Launcher.exe", folder / "Launch.bin");
    fs::permissions(folder / "Launch.bin", fs::perms::owner_all, fs::perm_options::add);
    std::ofstream(folder / "launcher.ini", std::ios::app) << "[debug]\ndebug=1\n";
    const std::vector<std::pair<int, fs::path>> outside = {{5, fs::absolute("outside-5.txt")},
                                                           {7, fs::absolute("outside-7.txt")}};
    std::vector<std::pair<int, int>> handed;  // the child's number, ours
    for (const auto& [number, file] : outside) {
        std::ofstream(file) << "outside\n";
        handed.emplace_back(number, open(file.c_str(), O_RDONLY));
    }
    if (realLock) {
        const int lock = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
        handed.emplace_back(3, lock);
    } else {
        std::ofstream("outside-3.txt") << "outside\n";
        handed.emplace_back(3, open(fs::absolute("outside-3.txt").c_str(), O_RDONLY));
    }
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    environment.emplace_back("VELMORA_FOLDER_LOCK=3");
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    const std::string program = (folder / "Launch.bin").string();
    const pid_t launcher = fork();
    if (launcher == 0) {
        // Ours may lie on the numbers handed: move them all out of the way first.
        std::vector<int> moved;
        for (const auto& [number, ours] : handed) {
            moved.push_back(fcntl(ours, F_DUPFD, 100));
        }
        for (size_t i = 0; i < handed.size(); ++i) {
            dup2(moved[i], handed[i].first);
            close(moved[i]);
        }
        if (chdir(folder.c_str()) == 0) {
            execle(program.c_str(), "Launch.bin", "-runbin", static_cast<char*>(nullptr), envp.data());
        }
        _exit(127);
    }
    ASSERT_GT(launcher, 0);
    for (const auto& [number, ours] : handed) {
        close(ours);
    }
    // Its window shows the pages: the browser's network process and web processes run.
    const auto browserRuns = [] {
        size_t network = 0, web = 0;
        for (pid_t pid : RunningDescendants()) {
            network += ProgramOf(pid) == "WebKitNetworkProcess";
            web += ProgramOf(pid) == "WebKitWebProcess";
        }
        return network == 1 && web >= 1;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!browserRuns() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(browserRuns()) << run.Logs();
    // The working copy kept the lock it was handed at its number, and nothing else it inherited.
    if (realLock) {
        std::error_code error;
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(launcher) + "/fd/3", error), folder);
    }
    for (pid_t pid : RunningDescendants()) {
        const std::vector<fs::path> files = OpenFiles(pid);
        for (const fs::path& file : files) {
            for (const auto& [number, outsideFile] : outside) {
                EXPECT_NE(file, outsideFile)
                    << ProgramOf(pid) << " (" << pid << ") holds what descriptor " << number << " led to";
            }
            EXPECT_NE(file, fs::absolute("outside-3.txt")) << ProgramOf(pid) << " (" << pid << ")";
        }
        // The launcher alone holds its folder (the lock and its mark): a browser process that
        // outlived it would keep a new start out, or look like a launcher at work.
        EXPECT_EQ(std::count(files.begin(), files.end(), folder), pid == launcher ? 2 : 0)
            << ProgramOf(pid) << " (" << pid << ")";
    }
    kill(launcher, SIGTERM);
    waitpid(launcher, nullptr, 0);
}

TEST(LauncherScreenTest, AStartByHandPassesNothingItInheritedToTheBrowsersProcesses) {
    ExpectAStartByHandToPassNothingItInherited(false);
}

TEST(LauncherScreenTest, AStartByHandWithTheFoldersLockKeepsItAndClosesEverythingAboveIt) {
    ExpectAStartByHandToPassNothingItInherited(true);
}

// A window manager (twm) on the test's own X server, so that a window can be minimised and brought
// back as on a desktop; windows keep the place they ask for, with no title bar or border. It ends
// with the object.
class WindowManager {
public:
    WindowManager() {
        std::ofstream twmrc("twmrc");
        twmrc << "RandomPlacement\nUsePPosition \"on\"\nNoTitle\nBorderWidth 0\n";
        // The server's own font: the fonts twm asks for by default may not be installed.
        for (const char* font : {"TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"}) {
            twmrc << font << " \"fixed\"\n";
        }
        twmrc.close();
        pid_ = fork();
        if (pid_ == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            setenv("LC_ALL", "C", 1);
            execlp("twm", "twm", "-f", "twmrc", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~WindowManager() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    pid_t pid_ = -1;
};

// Whether a window of that title is mapped and viewable now, as xdotool sees it.
bool WindowShown(const std::string& title) {
    FILE* search = popen(("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").c_str(), "r");
    if (search == nullptr) {
        return false;
    }
    char line[64];
    const bool found = fgets(line, sizeof line, search) != nullptr;
    pclose(search);
    return found;
}

bool WaitForWindow(const std::string& title, bool shown, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (WindowShown(title) != shown) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The user minimises the launcher while it works (its self patch waits for the server) and opens
// it again from its icon: the new start brings the running window back on the screen and ends
// with success.
TEST(LauncherScreenTest, AStartWhileTheLauncherIsMinimisedBringsItsWindowBack) {
    const plat::Image background = plat::Image::LoadResource(130);
    const plat::Image minimise = plat::Image::LoadResource(kMinimiseNormal);
    ASSERT_FALSE(background.IsNull() || minimise.IsNull());
    const WindowManager manager;
    MovePointer(1900, 1000);
    LauncherRun run;
    FaultRule stall;
    stall.stallAfterBytes = 0;
    run.Server().SetRule("/LauncherVersion/version", stall);
    ASSERT_TRUE(run.Start(false));
    ASSERT_TRUE(run.Server().WaitUntilStalled(std::chrono::seconds(120))) << run.Logs();
    // A point of the background where no control lies.
    const plat::Point probe{640, 500};
    const plat::COLORREF shown = background.GetPixel(probe.x, probe.y);
    ASSERT_TRUE(WaitForScreenPixel(probe.x, probe.y, shown, 60)) << run.Logs();

    ASSERT_TRUE(ClickAt(kMinimiseX + minimise.Width() / 2, kMinimiseY + minimise.Height() / 2));
    ASSERT_TRUE(WaitForWindow("Launcher", false, 30));
    EXPECT_NE(ScreenPixel(probe.x, probe.y), shown);

    EXPECT_EQ(run.StartAgain(), 0) << run.Logs();
    EXPECT_TRUE(WaitForWindow("Launcher", true, 30));
    const bool back = WaitForScreenPixel(probe.x, probe.y, shown, 30);
    if (!back) {
        SaveScreenPng((fs::current_path() / "screen.png").string());
    }
    EXPECT_TRUE(back);
    run.Server().ReleaseStalls();
}

}  // namespace
}  // namespace velmora::test
