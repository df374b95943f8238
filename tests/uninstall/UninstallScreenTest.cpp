// The real uninstaller on an X screen: installed by the installer's worker, started the way the
// program list starts it (the entry's UninstallString), its uninstall button clicked with
// xdotool; the finished page on the screen must match the page painted off screen here, and the
// install folder, the entry and the shortcuts must be gone. Its goodbye button then ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "platform/base/Text.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Region.h"
#include "tests/support/Sandbox.h"
#include "tests/support/XScreen.h"
#include "tests/uninstall/InstallFixture.h"
#include "uninstall/CWQUninstallDlg.h"
#include "uninstall/RunUninstall.h"
#include "uninstall/TemporaryCopy.h"
#include "uninstall/UninstallEntry.h"

namespace fs = std::filesystem;
using namespace plat;
using namespace uninstall_test;

namespace {

// Another process draws the screen: look again every 20 ms for up to 20 seconds.
bool ScreenBecomes(const std::function<bool()>& shown) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shown()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A page of the main window painted off screen here (no display host in this process).
struct OffScreenPage {
    Image image;
    Region shape;
};
OffScreenPage PaintPage(WPARAM page) {
    CWQUninstallDlg dialog;
    EXPECT_TRUE(dialog.Create());
    PostMessage(dialog.GetSafeHwnd(), WM_UNINSTALL_PAGE, page, 0);
    RunUntilIdle();
    const std::string file =
        (velmora::test::SandboxDir() / ("page-" + std::to_string(page) + ".png")).string();
    EXPECT_TRUE(ExportWindowPng(dialog.GetSafeHwnd(), file));
    OffScreenPage painted{Image::LoadFile(file), Region()};
    GetWindowRegion(dialog.GetSafeHwnd(), painted.shape);
    return painted;
}

// Pixels of the window's shape where the screen differs from the page painted off screen.
int Differences(const Image& screen, Point origin, const OffScreenPage& page) {
    int differences = 0;
    for (int y = 0; y < page.image.Height(); ++y) {
        for (int x = 0; x < page.image.Width(); ++x) {
            if (page.shape.Contains(x, y) &&
                screen.GetPixel(origin.x + x, origin.y + y) != page.image.GetPixel(x, y)) {
                ++differences;
            }
        }
    }
    return differences;
}

bool ShowsPage(Point origin, const OffScreenPage& page, std::initializer_list<Point> probes) {
    for (Point probe : probes) {
        if (velmora::test::ScreenPixel(origin.x + probe.x, origin.y + probe.y) !=
            page.image.GetPixel(probe.x, probe.y)) {
            return false;
        }
    }
    return true;
}

int ProcessOf(const std::string& program) {
    for (const ProcessInfo& process : ListProcesses()) {
        if (process.exePath == program) {
            return process.pid;
        }
    }
    return 0;
}

TEST(UninstallScreen, UninstallFromTheProgramListEndsOnTheFinishedPage) {
    const FixtureInstall install = MakeFixtureInstall(velmora::test::ReadWholeFile(UNINSTALL_PROGRAM));
    const OffScreenPage confirm = PaintPage(CWQUninstallDlg::kConfirmPage);
    const OffScreenPage finished = PaintPage(CWQUninstallDlg::kFinishedPage);

    const std::wstring uninstall = ReadRegValue(Hive::LocalMachine, EntryKeyPath(), L"UninstallString", L"");
    auto starter = CreateProcess(WideToUtf8(uninstall), "");
    ASSERT_NE(starter, nullptr);
    ASSERT_EQ(starter->Wait(20000), kWaitObject0);

    // Centred on the screen, which has no panels under Xvfb.
    const Image screen = velmora::test::CaptureScreen();
    ASSERT_FALSE(screen.IsNull());
    const Point origin{(screen.Width() - 760) / 2, (screen.Height() - 424) / 2};
    const Point uninstallButton{650, 360};
    const Point background{300, 60};
    const std::string keep = (velmora::test::SandboxDir() / "screen.png").string();
    ASSERT_TRUE(ScreenBecomes([&] {
        return ShowsPage(origin, confirm, {uninstallButton, background});
    })) << velmora::test::SaveScreenPng(keep);

    ASSERT_TRUE(velmora::test::ClickAt(origin.x + uninstallButton.x, origin.y + uninstallButton.y));
    ASSERT_TRUE(ScreenBecomes([&] {
        return ShowsPage(origin, finished, {uninstallButton, {100, 365}});
    })) << velmora::test::SaveScreenPng(keep);
    EXPECT_EQ(Differences(velmora::test::CaptureScreen(), origin, finished), 0)
        << velmora::test::SaveScreenPng(keep);

    EXPECT_FALSE(fs::exists(install.folder));
    EXPECT_FALSE(EntryExists());
    for (const fs::path& shortcut : ShortcutFiles(install.folder, "Velmora")) {
        EXPECT_FALSE(fs::exists(shortcut)) << shortcut;
    }

    // The goodbye button ends the program.
    const std::string copy = ToNativePath(TemporaryCopyPath());
    ASSERT_NE(ProcessOf(copy), 0);
    // Away first: a synchronous move to where the pointer already is waits for a move that never comes.
    ASSERT_TRUE(velmora::test::MovePointer(origin.x + background.x, origin.y + background.y));
    ASSERT_TRUE(velmora::test::ClickAt(origin.x + uninstallButton.x, origin.y + uninstallButton.y));
    EXPECT_TRUE(ScreenBecomes([&] { return ProcessOf(copy) == 0; }));
    if (const int left = ProcessOf(copy)) {
        TerminateProcess(left, 0);
    }
}

}  // namespace
