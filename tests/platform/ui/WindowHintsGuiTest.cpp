// On a real X server (run under Xvfb, without window manager or tray): the title, icons, topmost
// state and owner of top-level windows reach the X server, the work area and the pointer are read
// from it, and with no tray to show its icon, hiding the main window minimises it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/ui/Dialog.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Input.h"
#include "platform/ui/TrayIcon.h"
#include "tests/platform/ui/UiTestWindows.h"
#include "tests/support/XScreen.h"

namespace plat {
namespace {

using test::kScreenWait;
using test::PumpUntil;
using test::TopWindow;
using velmora::test::MappedTopLevelWindows;
using velmora::test::ScreenWindow;

const ScreenWindow* Titled(const std::vector<ScreenWindow>& windows, const std::string& title) {
    for (const ScreenWindow& window : windows) {
        if (window.title == title) {
            return &window;
        }
    }
    return nullptr;
}

class WindowHintsGui : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartDisplayHost()) << "no X display"; }
    void TearDown() override { StopDisplayHost(); }
};

TEST_F(WindowHintsGui, TitleIconTopmostAndOwnerReachTheXServer) {
    // Everything is told before the first show, as a program does in its start-up.
    WindowSpec spec;
    spec.className = "HintsTop";
    spec.rect = Rect{0, 0, 320, 200};
    HWND top = CreateWindow(spec, nullptr);
    ASSERT_NE(top, nullptr);
    SetWindowText(top, L"Launcher");
    HICON icon = LoadIcon(128);
    ASSERT_NE(icon, nullptr);
    SendMessage(top, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SetWindowExStyle(top, WS_EX_TOPMOST);
    ShowWindow(top, SW_SHOW);

    DialogTemplate box;
    box.title = L"Attention";
    box.rect = Rect{40, 40, 240, 140};
    box.style = WS_POPUP | WS_VISIBLE;
    HWND dialog = CreateDialog(box, top, DefDialogProc);
    ASSERT_NE(dialog, nullptr);

    std::vector<ScreenWindow> windows;
    ASSERT_TRUE(PumpUntil(
        [&] {
            windows = MappedTopLevelWindows();
            return Titled(windows, "Launcher") != nullptr && Titled(windows, "Attention") != nullptr;
        },
        kScreenWait));
    const ScreenWindow* main = Titled(windows, "Launcher");
    const ScreenWindow* owned = Titled(windows, "Attention");
    EXPECT_EQ(main->largestIconWidth, 32);
    EXPECT_TRUE(main->keptAbove);
    EXPECT_EQ(owned->transientFor, main->id);
    EXPECT_FALSE(owned->keptAbove);

    SetWindowText(top, L"Launcher 2");
    EXPECT_TRUE(
        PumpUntil([&] { return Titled(MappedTopLevelWindows(), "Launcher 2") != nullptr; }, kScreenWait));
    DestroyWindow(dialog);
    DestroyWindow(top);
}

TEST_F(WindowHintsGui, WorkAreaAndPointerComeFromTheDisplay) {
    const Rect area = GetWorkArea();
    EXPECT_EQ(area.Width(), 1920);
    EXPECT_EQ(area.Height(), 1080);
    // The screenshot support the gui tests share sees the same screen.
    const Image screen = velmora::test::CaptureScreen();
    ASSERT_EQ(screen.Width(), 1920);
    ASSERT_EQ(screen.Height(), 1080);
    EXPECT_EQ(velmora::test::ScreenPixel(700, 500), screen.GetPixel(700, 500));
    EXPECT_EQ(velmora::test::ScreenPixel(1920, 0), CLR_INVALID);
    for (Point p : {Point{345, 456}, Point{1500, 20}}) {
        ASSERT_TRUE(velmora::test::MovePointer(p.x, p.y));
        const Point pointer = GetCursorPos();
        EXPECT_EQ(pointer.x, p.x);
        EXPECT_EQ(pointer.y, p.y);
    }
}

TEST_F(WindowHintsGui, WithoutATrayHidingTheMainWindowMinimisesIt) {
    TopWindow top(Rect{0, 0, 200, 120});
    ASSERT_TRUE(
        AddTrayIcon(TrayIconData{top.hwnd, 7, WM_USER + 102, IconImage(LoadIcon(128), 16), L"Launcher"}));
    EXPECT_FALSE(IsTrayIconShown(top.hwnd, 7));
    ShowWindow(top.hwnd, SW_HIDE);
    EXPECT_TRUE(IsIconic(top.hwnd));
    EXPECT_TRUE(HasVisibleStyle(top.hwnd));
    DeleteTrayIcon(top.hwnd, 7);
    ShowWindow(top.hwnd, SW_HIDE);
    EXPECT_FALSE(HasVisibleStyle(top.hwnd));
}

}  // namespace
}  // namespace plat
