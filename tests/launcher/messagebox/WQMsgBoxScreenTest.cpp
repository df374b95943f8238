// The message box on a real X server (run under Xvfb): shown by the display host with its
// pictures, a real mouse click on a button ends it with that button's result, and a press on its
// title drags it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "launcher/messagebox/WQMsgBox.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Modal.h"

namespace velmora::test {
namespace {

using plat::HWND;

// Drives the message box on a real display with the xdotool program. The show call blocks until
// the box is answered, so each test sets a modal hook that receives the box's window, works out
// screen points from it and starts a thread. That thread waits in WhenShown for a known pixel
// before it moves the mouse, and reports through an atomic status that the test reads after
// joining it. The fixture starts the display host before each test, then removes the hook and
// stops the host.
class WQMsgBoxScreenTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat::StartDisplayHost()) << "no X display"; }
    void TearDown() override {
        plat::SetModalHook(nullptr);
        plat::StopDisplayHost();
    }
};

// Waits (off the box's thread) until the screen shows `expected` at the point, then runs the
// xdotool `action` there (nothing when empty); status 0 when done, -2 when never shown.
void WhenShown(plat::Point screen, plat::COLORREF expected, std::atomic<int>& status,
               const std::string& action) {
    // The time limit covers only the wait for the pixel; the action itself runs after it without a
    // limit.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (plat::CurrentDisplayHost()->ScreenPixel(screen) == expected) {
            const std::string command = "xdotool mousemove " + std::to_string(screen.x) + " " +
                                        std::to_string(screen.y) + " " + action;
            // A failing command, for instance when xdotool is not installed, leaves a non-zero
            // status, which the tests compare with 0.
            status = action.empty() ? 0 : std::system(command.c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    status = -2;
}

void ClickWhenShown(plat::Point screen, plat::COLORREF expected, std::atomic<int>& status) {
    WhenShown(screen, expected, status, "click 1");
}

TEST_F(WQMsgBoxScreenTest, AClickOnTheScreenReturnsThatButtonsResult) {
    struct Case {
        int mode;
        uint32_t button;
        uint16_t picture;
        int result;
    };
    const Case cases[] = {{0, 1005, 137, 1}, {0, 1006, 134, 2}, {2, 1033, 196, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " button " << c.button);
        std::atomic<int> status{-1};
        std::thread clicker;
        plat::SetModalHook([&](HWND box) {
            const plat::Rect place = plat::GetWindowRect(plat::GetDlgItem(box, c.button));
            // The button is 147 by 44, so its centre is 73 right and 22 down. The same offset is
            // read from the button's picture, which ties the awaited colour to the awaited point.
            const plat::Point centre{place.left + 73, place.top + 22};
            const plat::COLORREF expected = plat::Image::LoadResource(c.picture).GetPixel(73, 22);
            // The point and the colour are copied because they are locals of the hook, which
            // returns while the thread runs on. `status` can be a reference, since the thread is
            // joined before it goes out of scope.
            clicker = std::thread([centre, expected, &status] { ClickWhenShown(centre, expected, status); });
        });
        const int result = ShowMsgBoxMode(L"Close the launcher?", L"Tips", nullptr, c.mode);
        plat::SetModalHook(nullptr);
        clicker.join();
        EXPECT_EQ(status.load(), 0);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(WQMsgBoxScreenTest, TheBoxIsDraggedByItsTitle) {
    std::atomic<int> status{-1};
    std::atomic<bool> moved{false};
    std::thread mouse;
    plat::SetModalHook([&](HWND box) {
        const plat::Rect start = plat::GetWindowRect(box);
        const plat::Point title{start.left + 255, start.top + 45};  // on the title label
        const plat::Point confirm{start.left + 265 + 73, start.top + 190 + 22};
        const plat::COLORREF expected = plat::Image::LoadResource(137).GetPixel(73, 22);
        mouse = std::thread([=, &status, &moved] {
            // This wait has its own status, so that `status` stays at -1 until the final click is
            // tried.
            std::atomic<int> shown{-1};
            WhenShown(confirm, expected, shown, "");
            const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
            const std::string drag = "xdotool mousemove " + at(title.x, title.y) +
                                     " mousedown 1 sleep 0.3 mousemove " + at(title.x + 20, title.y + 15) +
                                     " sleep 0.2 mousemove " + at(title.x + 40, title.y + 30) +
                                     " sleep 0.2 mouseup 1";
            if (shown != 0 || std::system(drag.c_str()) != 0) {
                return;
            }
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The window may follow the mouse with a delay, so its position is polled rather than
            // read once.
            while (std::chrono::steady_clock::now() < end &&
                   plat::GetWindowRect(box).left != start.left + 40) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            const plat::Rect now = plat::GetWindowRect(box);
            moved = now.left == start.left + 40 && now.top == start.top + 30;
            // The button has moved with the box, so the click moves by the same 40 and 30: from
            // (338, 212) to (378, 242), counted from the box's first corner. This click ends the
            // box and lets ShowMsgBox return.
            ClickWhenShown(plat::Point{confirm.x + 40, confirm.y + 30}, expected, status);
        });
    });
    const int result = ShowMsgBox(L"Drag me by the title", L"Tips", nullptr);
    plat::SetModalHook(nullptr);
    mouse.join();
    EXPECT_TRUE(moved.load());
    EXPECT_EQ(status.load(), 0);
    EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace velmora::test
