// The installer on a real X server (run under Xvfb): the setup window of setup_gui_fixture is
// driven with xdotool clicks (the agreement unticked, start, the box's OK, start again), each page
// on the screen matches the image the window paints off screen, the install lands in the fresh
// home, and the launcher it starts shows its window.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/base/Process.h"
#include "platform/base/Text.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Modal.h"
#include "setup/core/UninstallEntry.h"
#include "setup/window/CWQDownloadDlg.h"
#include "setup/window/CWQMsgBox.h"
#include "telemetry/BuildSettings.h"
#include "tests/setup/support/FakeLauncherLook.h"
#include "tests/setup/support/SetupTestSupport.h"
#include "tests/support/Sandbox.h"
#include "tests/support/XScreen.h"

extern char** environ;

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using Dlg = CWQDownloadDlg;

// The free space changes while other programs write; its label is left out of the comparison.
constexpr plat::Rect kFreeSpaceLabel{720, 625, 1020, 647};
// The agreement box, centred on the window.
constexpr plat::Point kBoxOrigin{640 - 509 / 2, 360 - 264 / 2};

struct OffScreenPages {
    plat::Image choose;
    plat::Image installing;  // with the bar at 66 %, where the fixture holds its second of three files
};

// The window painted off screen in this process, as the fixture's window should look. Each image
// is taken from a timer of a helper window on the dialog's thread: timers come after every pending
// paint, so the labels have painted in the order the running window paints them.
OffScreenPages PaintPagesOffScreen() {
    OffScreenPages pages;
    Dlg dialog;
    plat::HWND helper = nullptr;
    plat::SetModalHook([&](plat::HWND window) {
        plat::WindowSpec spec;
        spec.className = "OffScreenCapture";
        spec.messageOnly = true;
        helper =
            plat::CreateWindow(spec, [&, window](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
                if (m != plat::WM_TIMER) {
                    return plat::DefWindowProc(h, m, w, l);
                }
                if (pages.choose.IsNull()) {
                    pages.choose = plat::WindowImage(window).Clone();
                    dialog.ShowPage(1);
                    plat::SendMessage(window, WM_INSTALL_PROGRESS, 66, 0);
                } else {
                    pages.installing = plat::WindowImage(window).Clone();
                    plat::KillTimer(h, 1);
                    plat::PostMessage(window, plat::WM_COMMAND, plat::IDCANCEL, 0);
                }
                return plat::LRESULT{0};
            });
        plat::SetTimer(helper, 1, plat::kMinimumTimerPeriod);
    });
    dialog.DoModal();
    plat::SetModalHook(nullptr);
    plat::DestroyWindow(helper);
    return pages;
}

// Starts the fixture program by itself (not through the layer, whose reaper would outlive this
// test); its process id, or -1.
pid_t SpawnFixture() {
    char* arguments[] = {const_cast<char*>(SETUP_GUI_FIXTURE), nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, SETUP_GUI_FIXTURE, nullptr, nullptr, arguments, environ) == 0 ? pid : -1;
}

// Waits up to `seconds` for the fixture to end by itself.
bool FixtureEnds(pid_t pid, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool Inside(const plat::Rect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Pixels of the screen area at `origin` that differ from `expected`, outside `skip` and inside
// the shape of `mask` when one is given (pure white is outside).
int Differences(const plat::Image& screen, const plat::Image& expected, plat::Point origin,
                const plat::Rect& skip, const plat::Image& mask) {
    int differing = 0;
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            const bool outsideShape = !mask.IsNull() && mask.GetPixel(x, y) == plat::RGB(255, 255, 255);
            if (!outsideShape && !Inside(skip, origin.x + x, origin.y + y) &&
                screen.GetPixel(origin.x + x, origin.y + y) != expected.GetPixel(x, y)) {
                ++differing;
            }
        }
    }
    return differing;
}

// Waits up to thirty seconds (a loaded machine starts programs slowly) until the screen shows
// `expected` at `origin`; the screenshot is kept in the test folder when it never does.
bool ScreenShows(const plat::Image& expected, plat::Point origin, const std::string& name,
                 const plat::Rect& skip = {}, const plat::Image& mask = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int differing = -1;
    while (std::chrono::steady_clock::now() < end) {
        const plat::Image screen = CaptureScreen();
        differing = Differences(screen, expected, origin, skip, mask);
        if (differing == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    SaveScreenPng((SandboxDir() / (name + "-screen.png")).string());
    (void)expected.SavePng((SandboxDir() / (name + "-expected.png")).string());
    ADD_FAILURE() << name << ": " << differing << " pixels differ";
    return false;
}

bool ClickCentre(const plat::Rect& r) {
    return ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

plat::Rect Place(int x, int y, const plat::Image& picture) {
    return plat::Rect{x, y, x + picture.Width(), y + picture.Height()};
}

class SetupScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(CaptureScreen().IsNull()) << "no X display";
        // The fixture posts its events to this test's service too.
        ASSERT_TRUE(SaveBuildSettingOverride(BuildSetting::BiBaseUrl, telemetry.BaseUrl()));
        setenv("SETUP_FIXTURE_RELEASE", release.c_str(), 1);
        setenv("VELMORA_FAKE_LAUNCHER_WINDOW", "1", 1);
    }
    void TearDown() override {
        std::ofstream(release.string()) << "go";
        for (const plat::ProcessInfo& process : plat::ListProcesses()) {
            if (process.exePath == (install / "Launcher" / "Launcher.exe").string()) {
                plat::TerminateProcess(process.pid, 0);
            }
        }
        if (fixture > 0 && !FixtureEnds(fixture, 0)) {
            kill(fixture, SIGKILL);
            waitpid(fixture, nullptr, 0);
        }
        unsetenv("SETUP_FIXTURE_RELEASE");
        unsetenv("VELMORA_FAKE_LAUNCHER_WINDOW");
    }

    TelemetryService telemetry;
    const fs::path release = SandboxDir() / "release";
    const fs::path install = fs::path(std::getenv("HOME")) / "Velmora";
    pid_t fixture = -1;
};

TEST_F(SetupScreenTest, ClicksOnTheScreenInstallAndStartTheLauncher) {
    const OffScreenPages pages = PaintPagesOffScreen();
    ASSERT_FALSE(pages.choose.IsNull());
    ASSERT_FALSE(pages.installing.IsNull());

    fixture = SpawnFixture();
    ASSERT_GT(fixture, 0);
    ASSERT_TRUE(ScreenShows(pages.choose, {0, 0}, "choose-page", kFreeSpaceLabel));

    // Untick the agreement, then start: the box asks, and OK ticks it again.
    const plat::Image unticked = plat::Image::LoadResource(142);
    const plat::Image ticked = plat::Image::LoadResource(143);
    ASSERT_TRUE(ClickCentre(Place(420, 535, unticked)));
    ASSERT_TRUE(ScreenShows(unticked, {420, 535}, "unticked"));
    const plat::Image start = plat::Image::LoadResource(139);
    ASSERT_TRUE(ClickCentre(Place(524, 454, start)));
    const plat::Image ok = plat::Image::LoadResource(152);
    const plat::Point okAt{kBoxOrigin.x + 95, kBoxOrigin.y + 180};
    ASSERT_TRUE(ScreenShows(ok, okAt, "agreement-box", {}, plat::Image::LoadResource(151)));
    ASSERT_TRUE(ClickCentre(Place(okAt.x, okAt.y, ok)));
    ASSERT_TRUE(ScreenShows(ticked, {420, 535}, "ticked"));
    EXPECT_FALSE(fs::exists(install));

    ASSERT_TRUE(ClickCentre(Place(524, 454, start)));
    ASSERT_TRUE(ScreenShows(pages.installing, {0, 0}, "install-page"));

    std::ofstream(release.string()) << "go";
    ASSERT_TRUE(FixtureEnds(fixture, 20));
    fixture = -1;
    const plat::Image launcherFace =
        plat::Image::Create(kFakeLauncherRect.Width(), kFakeLauncherRect.Height(), kFakeLauncherColour);
    EXPECT_TRUE(
        ScreenShows(launcherFace, {kFakeLauncherRect.left, kFakeLauncherRect.top}, "launcher-window"));
    const fs::path launcher = install / "Launcher";
    EXPECT_EQ(ReadWholeFile(launcher / kFakeLauncherRecord),
              "\"" + (launcher / "Launcher.exe").string() + "\"\n" + launcher.string() + "\n");
    EXPECT_EQ(ReadWholeFile(launcher / "notes.txt"), "locale pack of the tests\n");
}

}  // namespace
}  // namespace velmora::test
