// Tray icons, the folder browser and pop-up menus without a display: their messages, the answers
// tests give in place of the user, and the absent display host.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/DisplayHost.h"
#include "platform/ui/ShellDialogs.h"
#include "platform/ui/TrayIcon.h"
#include "tests/platform/ui/UiTestWindows.h"

namespace plat {
namespace {

using test::TopWindow;

// The message the icon sends back to its owner: wParam holds the icon's id and lParam the mouse
// message.
constexpr UINT kTrayNotify = WM_USER + 102;

TEST(TrayIcon, PostsItsCallbackMessageToTheOwner) {
    std::vector<std::pair<WPARAM, LPARAM>> notified;
    TopWindow top(Rect{0, 0, 100, 100}, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == kTrayNotify) {
            notified.emplace_back(w, l);
        }
        return DefWindowProc(h, m, w, l);
    });
    TrayIconData icon{top.hwnd, 1, kTrayNotify, Image::Create(16, 16), L"Launcher"};
    // Owner and id together name an icon. Adding the same pair again is refused, while modifying
    // it works.
    ASSERT_TRUE(AddTrayIcon(icon));
    EXPECT_FALSE(AddTrayIcon(icon));
    EXPECT_TRUE(ModifyTrayIcon(icon));
    EXPECT_TRUE(ClickTrayIcon(top.hwnd, 1, WM_LBUTTONDOWN));
    EXPECT_TRUE(ClickTrayIcon(top.hwnd, 1, WM_RBUTTONDOWN));
    EXPECT_FALSE(ClickTrayIcon(top.hwnd, 2, WM_LBUTTONDOWN));
    // The clicks are only posted, so the procedure sees them when the queue is drained. The click
    // on the unknown id 2 must leave no entry.
    RunUntilIdle();
    EXPECT_EQ(notified, (std::vector<std::pair<WPARAM, LPARAM>>{{1, WM_LBUTTONDOWN}, {1, WM_RBUTTONDOWN}}));
    EXPECT_TRUE(DeleteTrayIcon(top.hwnd, 1));
    EXPECT_FALSE(HasTrayIcon(top.hwnd, 1));
    EXPECT_FALSE(ClickTrayIcon(top.hwnd, 1, WM_LBUTTONDOWN));
}

TEST(ShellDialogs, TakeTheTestsAnswerOrCancelWithoutADisplay) {
    // With a display present the host could start, so its absence is checked only when there is
    // none.
    if (std::getenv("DISPLAY") == nullptr) {
        EXPECT_FALSE(StartDisplayHost());
        EXPECT_EQ(CurrentDisplayHost(), nullptr);
    }
    TopWindow top(Rect{0, 0, 100, 100});
    // A preset value shows that a cancelled browse leaves the caller's string alone.
    std::wstring folder = L"unchanged";
    EXPECT_FALSE(BrowseForFolder(top.hwnd, folder));
    EXPECT_EQ(folder, L"unchanged");
    EXPECT_EQ(TrackPopupMenu({{32772, L"退出"}}, Point{5, 5}, top.hwnd), 0u);

    bool ownerSeen = false;
    SetFolderBrowserAnswer([&](HWND owner) -> std::optional<std::wstring> {
        ownerSeen = owner == top.hwnd;
        return L"/home/user/Games";
    });
    EXPECT_TRUE(BrowseForFolder(top.hwnd, folder));
    EXPECT_EQ(folder, L"/home/user/Games");
    EXPECT_TRUE(ownerSeen);
    // An empty optional stands for the user cancelling, unlike a null function, which removes the
    // answer altogether.
    SetFolderBrowserAnswer([](HWND) { return std::nullopt; });
    EXPECT_FALSE(BrowseForFolder(top.hwnd, folder));
    SetFolderBrowserAnswer(nullptr);

    // The choice also reaches the owner as a command, unless the caller asks for it back only.
    SetPopupMenuAnswer([](const std::vector<MenuItem>& items) { return items.back().id; });
    // The answer picks the last entry, so the entry with id 0 in between is passed over and 32772
    // comes back.
    EXPECT_EQ(TrackPopupMenu({{1, L"A"}, {0, L""}, {32772, L"退出"}}, Point{5, 5}, top.hwnd), 32772u);
    EXPECT_EQ(TrackPopupMenu({{7, L"B"}}, Point{5, 5}, top.hwnd, true), 7u);
    SetPopupMenuAnswer(nullptr);
    // Two menus were answered, but the second asked for its choice back only, so one command
    // arrived. The id is above 32767: read as a signed 16-bit number it would turn into -32764.
    ASSERT_EQ(top.commands.size(), 1u);
    EXPECT_EQ(top.commands[0].id, 32772);
}

TEST(WindowTree, GeometryZOrderAndGroupsFollowWin32) {
    std::vector<std::pair<UINT, LPARAM>> seen;
    TopWindow top(Rect{10, 20, 310, 220}, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_MOVE || m == WM_SIZE) {
            seen.emplace_back(m, l);
        }
        return DefWindowProc(h, m, w, l);
    });
    // The window starts at 10,20 and measures 300 by 200, so this call changes only its position
    // and the next only its size. Each must give one message, with none for the part that stayed
    // the same.
    MoveWindow(top.hwnd, Rect{0, 0, 300, 200});
    MoveWindow(top.hwnd, Rect{0, 0, 400, 250});
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, LPARAM>>{{WM_MOVE, MAKELPARAM(0, 0)},
                                                          {WM_SIZE, MAKELPARAM(400, 250)}}));

    // The first two buttons overlap from 30 to 60 both ways, so the point 40,40 lies in both and
    // z-order alone decides which is found.
    HWND first = CreateControl(top.hwnd, kButtonClass, L"1", 1, Rect{10, 10, 60, 60}, WS_VISIBLE | WS_GROUP);
    HWND second = CreateControl(top.hwnd, kButtonClass, L"2", 2, Rect{30, 30, 80, 80}, WS_VISIBLE);
    HWND third = CreateControl(top.hwnd, kButtonClass, L"3", 3, Rect{100, 10, 150, 60}, WS_VISIBLE);
    HWND other =
        CreateControl(top.hwnd, kButtonClass, L"4", 4, Rect{200, 10, 250, 60}, WS_VISIBLE | WS_GROUP);
    // The top window now sits at 0,0, so screen and client coordinates agree: the button's left
    // edge is 30, and its inner point 1 lies at 31.
    EXPECT_EQ(GetWindowRect(second).left, 30);
    EXPECT_EQ(ClientToScreen(second, Point{1, 1}).x, 31);
    // Older siblings lie above younger ones until brought to the top.
    EXPECT_EQ(ChildWindowFromPoint(top.hwnd, Point{40, 40}), first);
    BringWindowToTop(second);
    EXPECT_EQ(ChildWindowFromPoint(top.hwnd, Point{40, 40}), second);

    // The group runs from `first` (WS_GROUP) to before `other`; `second` now lies above `first`,
    // outside the group, as the walk follows z-order.
    EXPECT_EQ(GetNextDlgGroupItem(top.hwnd, first, false), third);
    // The order is now second, first, third, other. Going on from third meets the WS_GROUP of
    // other, so the walk wraps to first; going back reaches first directly.
    EXPECT_EQ(GetNextDlgGroupItem(top.hwnd, third, false), first);
    EXPECT_EQ(GetNextDlgGroupItem(top.hwnd, third, true), first);
    EnableWindow(first, false);
    // Disabled controls are skipped. With first out, third has no other candidate and is returned
    // itself, just as other is, being alone in its group.
    EXPECT_EQ(GetNextDlgGroupItem(top.hwnd, third, false), third);
    EXPECT_EQ(GetNextDlgGroupItem(top.hwnd, other, false), other);
    EXPECT_EQ(GetDlgItem(top.hwnd, 3), third);
    EXPECT_EQ(GetWindowStyle(first) & WS_DISABLED, WS_DISABLED);
}

}  // namespace
}  // namespace plat
