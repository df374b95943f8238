// What the programs' windows need beyond the basics: notifying labels, the system menu, menus,
// strings and icons from resources, the work area, the pointer, topmost windows, and what the
// display host learns of titles and icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/base/LastError.h"
#include "platform/base/Resources.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ShellDialogs.h"
#include "platform/ui/TrayIcon.h"
#include "tests/platform/ui/RecordingHost.h"
#include "tests/platform/ui/UiTestWindows.h"

using namespace plat;
using plat::test::RecordingHost;
using plat::test::TopWindow;

namespace {
// Installs a recording host for the test's lifetime.
class HostScope {
public:
    // The state is shared because the host itself is given away to InstallDisplayHost; through
    // this copy the test can still set the host's answers and read what it recorded.
    HostScope() : state(std::make_shared<RecordingHost::State>()) {
        InstallDisplayHost(std::make_unique<RecordingHost>(state));
    }
    // Without this, the host would stay installed for the tests that run later in the same
    // process, and some of them expect the answers given when there is none.
    ~HostScope() { InstallDisplayHost(nullptr); }
    // True when this exact pair of window and change was recorded at least once since the host was
    // installed. Nothing is consumed, so it does not tell when or how often.
    bool Saw(HWND hwnd, observer::Change change) const {
        return std::count(state->changes.begin(), state->changes.end(), std::make_pair(hwnd, change)) > 0;
    }
    std::shared_ptr<RecordingHost::State> state;
};

// Lists the ids in menu order. A separator gives 0 and an item that opens a submenu gives
// kNoMenuItemId; for a destroyed menu the count is -1, so the loop does not run and the list is
// empty.
std::vector<uint32_t> ItemIds(HMENU menu) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        ids.push_back(GetMenuItemID(menu, i));
    return ids;
}
}  // namespace

TEST(WindowExtras, LabelsWithTheNotifyStyleReportClicksToTheirParent) {
    struct Case {
        uint32_t style;
        bool notifies;
    };
    // The second row combines two style bits, so a label that compared its whole style with
    // SS_NOTIFY would fail here.
    const Case cases[] = {{SS_NOTIFY, true}, {SS_NOTIFY | SS_CENTERIMAGE, true}, {SS_LEFT, false}};
    for (const Case& c : cases) {
        // Declared before the window, so that it outlives the handler that refers to it.
        std::vector<UINT> parentMouse;
        TopWindow top(Rect{0, 0, 300, 200}, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_LBUTTONDOWN)
                parentMouse.push_back(m);
            return DefWindowProc(h, m, w, l);
        });
        HWND label = CreateControl(top.hwnd, kStaticClass, L"Privacy Policy.", 10035, Rect{20, 20, 120, 40},
                                   WS_CHILD | WS_VISIBLE | c.style);
        ASSERT_NE(label, nullptr);
        // This point lies inside the label, which covers 20 to 120 across and 20 to 40 down. Both
        // clicks are only posted; nothing reaches a window before RunUntilIdle.
        PostClick(top.hwnd, Point{30, 30});
        PostClick(top.hwnd, Point{200, 150});  // beside the label: the parent's own click
        RunUntilIdle();
        if (c.notifies) {
            ASSERT_EQ(top.commands.size(), 1u) << c.style;
            EXPECT_EQ(top.commands[0].id, 10035);
            EXPECT_EQ(top.commands[0].code, STN_CLICKED);
            EXPECT_EQ(top.commands[0].from, label);
            EXPECT_EQ(parentMouse.size(), 1u);
        } else {
            EXPECT_TRUE(top.commands.empty()) << c.style;
            EXPECT_EQ(parentMouse.size(), 2u);  // the click fell through to the parent
        }
    }
}

TEST(WindowExtras, SystemMenuItemsArriveAsSystemCommands) {
    std::vector<WPARAM> commands;
    TopWindow top(Rect{100, 50, 400, 250}, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_SYSCOMMAND)
            commands.push_back(w);
        return DefWindowProc(h, m, w, l);
    });
    HMENU menu = GetSystemMenu(top.hwnd, false);
    ASSERT_NE(menu, nullptr);
    // The 0 is the separator between Minimise and Close. With the separator and the item appended
    // below, the four entries become the six that the popup is expected to show.
    EXPECT_EQ(ItemIds(menu),
              (std::vector<uint32_t>{static_cast<uint32_t>(SC_RESTORE), static_cast<uint32_t>(SC_MINIMIZE), 0,
                                     static_cast<uint32_t>(SC_CLOSE)}));
    ASSERT_TRUE(AppendMenu(menu, MF_SEPARATOR, 0));
    ASSERT_TRUE(AppendMenu(menu, MF_STRING, 16, L"关于 WQLauncher(&A)..."));
    EXPECT_EQ(GetSystemMenu(top.hwnd, false), menu);  // the same menu each time
    EXPECT_FALSE(DestroyMenu(menu));                  // it goes with the window

    std::vector<MenuItem> shown;
    // Stands in for the user: it receives the items about to be shown and returns the id picked.
    // It refers to the local `shown`, so it has to be replaced before the test ends.
    SetPopupMenuAnswer([&](const std::vector<MenuItem>& items) {
        shown = items;
        return 16u;
    });
    PostKeyPress(top.hwnd, VK_SPACE, true);  // Alt+Space
    RunUntilIdle();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown.back().text, L"关于 WQLauncher(&A)...");
    // Two commands arrive in this order: the key press gives SC_KEYMENU, whose default handling
    // opens the menu, and the pick then comes as a command of its own. The handler above must
    // therefore pass SC_KEYMENU on to DefWindowProc.
    EXPECT_EQ(commands, (std::vector<WPARAM>{SC_KEYMENU, 16}));

    // The standard items keep working, and reverting drops the program's items.
    EXPECT_EQ(GetSystemMenu(top.hwnd, true), nullptr);
    // The menu is fetched anew, since the handle obtained before the revert is not to be relied
    // on.
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(top.hwnd, false)), 4);
    SetPopupMenuAnswer([](const std::vector<MenuItem>&) { return static_cast<uint32_t>(SC_CLOSE); });
    EXPECT_EQ(TrackSystemMenu(top.hwnd, Point{100, 50}), SC_CLOSE);
    // The pick was SC_CLOSE; the queue is run before checking that the window is gone.
    RunUntilIdle();
    SetPopupMenuAnswer(nullptr);
    EXPECT_FALSE(IsWindow(top.hwnd));
}

TEST(WindowExtras, StringsMenusAndIconsLoadByIdAndMissingOnesFailTheWin32Way) {
    std::wstring text;
    // The result is the length in characters, with the ampersand counted: 2 + 1 + 10 for the words
    // and the space, 4 for "(&A)" and 3 for the dots make 20.
    EXPECT_EQ(LoadString(101, text), 20);
    EXPECT_EQ(text, L"关于 WQLauncher(&A)...");

    HMENU menu = LoadMenu(4);
    ASSERT_NE(menu, nullptr);
    HMENU tray = GetSubMenu(menu, 0);
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(GetMenuString(menu, 0), L"游戏托盘");
    // Position 3 holds a nested submenu, which has no id of its own; its first item is checked
    // below.
    EXPECT_EQ(ItemIds(tray), (std::vector<uint32_t>{32772, 0, 7, kNoMenuItemId}));
    EXPECT_EQ(GetMenuString(tray, 0), L"退出");
    EXPECT_EQ(GetMenuString(tray, 2), L"Say \"hi\"");
    EXPECT_EQ(GetMenuItemID(GetSubMenu(tray, 3), 0), 9u);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_EQ(GetMenuItemCount(tray), -1);  // went with its parent
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);

    HICON pngs = LoadIcon(128);
    ASSERT_NE(pngs, nullptr);
    // Loading the same id again yields the same handle, not a second icon.
    EXPECT_EQ(LoadIcon(128), pngs);
    ASSERT_EQ(IconImages(pngs).size(), 2u);
    EXPECT_EQ(IconImage(pngs, 16).GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(IconImage(pngs, 24).GetPixel(0, 0), RGB(0, 255, 0));
    // Asking for more than the icon holds neither fails nor enlarges a picture: one 32 wide comes
    // back.
    EXPECT_EQ(IconImage(pngs, 256).Width(), 32);

    HICON ico = LoadIcon(129);
    ASSERT_NE(ico, nullptr);
    const std::vector<Image> pictures = IconImages(ico);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].Width(), 48);
    EXPECT_EQ(pictures[0].GetPixel(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(pictures[1].Width(), 8);
    EXPECT_EQ(pictures[1].Height(), 8);  // the mask rows are not picture rows
    EXPECT_EQ(pictures[1].GetPixel(3, 3), RGB(0x20, 0x30, 0x40));

    struct Missing {
        const char* what;
        bool (*load)();
        uint32_t error;
    };
    // The last row differs from the others: resource 5 is found but cannot be read as a menu, so
    // the error is an invalid parameter and not a missing name.
    const Missing missing[] = {
        {"string",
         [] {
             std::wstring t;
             return LoadString(999, t) == 0 && t.empty();
         },
         kErrorResourceNameNotFound},
        {"menu", [] { return LoadMenu(999) == nullptr; }, kErrorResourceNameNotFound},
        {"icon", [] { return LoadIcon(999) == nullptr; }, kErrorResourceNameNotFound},
        {"menu that is no menu", [] { return LoadMenu(5) == nullptr; }, kErrorInvalidParameter},
    };
    for (const Missing& m : missing) {
        // Cleared for each row because the first three expect the same code; a load that set no
        // error would otherwise pass on the value left by the row before.
        SetLastError(0);
        EXPECT_TRUE(m.load()) << m.what;
        EXPECT_EQ(GetLastError(), m.error) << m.what;
    }
}

TEST(WindowExtras, WorkAreaAndPointerComeFromTheDisplayWhenThereIsOne) {
    // No host is installed yet, so this is the built-in screen size, and the pointer below is
    // wherever the last mouse input put it.
    Rect area = GetWorkArea();
    EXPECT_EQ(area.right - area.left, 1920);
    EXPECT_EQ(area.bottom - area.top, 1080);

    TopWindow top(Rect{0, 0, 200, 100});
    PostMouseInput(top.hwnd, MouseAction::Move, Point{15, 25});
    RunUntilIdle();
    EXPECT_EQ(GetCursorPos().x, 15);
    EXPECT_EQ(GetCursorPos().y, 25);

    // From here on the answers come from the host. Being declared after `top`, it is removed
    // before that window is destroyed.
    HostScope host;
    host.state->workArea = Rect{0, 32, 2560, 1440};
    host.state->pointer = Point{1700, 1400};  // over the task bar, where the tray icon is
    area = GetWorkArea();
    EXPECT_EQ(area.top, 32);
    EXPECT_EQ(area.right, 2560);
    EXPECT_EQ(GetCursorPos().x, 1700);

    // The tray menu opens where the pointer is.
    HMENU menu = LoadMenu(4);
    host.state->menuChoice = 32772;
    // The pick is returned and is also sent to the owner as a command. That command is read only
    // after the queue has run, by which time the menu has been destroyed; it needs just the id.
    EXPECT_EQ(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, GetCursorPos(), top.hwnd), 32772u);
    DestroyMenu(menu);
    ASSERT_EQ(host.state->menuPoints.size(), 1u);
    EXPECT_EQ(host.state->menuPoints[0].x, 1700);
    EXPECT_EQ(host.state->menuPoints[0].y, 1400);
    RunUntilIdle();
    ASSERT_EQ(top.commands.size(), 1u);
    EXPECT_EQ(top.commands[0].id, 32772);
}

TEST(WindowExtras, TitleIconAndTopmostReachTheDisplayHost) {
    HostScope host;
    TopWindow top(Rect{0, 0, 300, 200});
    TopWindow other(Rect{100, 100, 400, 300});
    ASSERT_TRUE(SetWindowText(top.hwnd, L"Launcher"));
    EXPECT_TRUE(host.Saw(top.hwnd, observer::Change::TitleChanged));

    HICON icon = LoadIcon(128);
    // WM_SETICON returns the icon it replaces. The second call also gives 0, which shows that the
    // big and small icons are kept apart.
    EXPECT_EQ(SendMessage(top.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(SendMessage(top.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_TRUE(host.Saw(top.hwnd, observer::Change::IconChanged));
    EXPECT_EQ(GetWindowIcon(top.hwnd, ICON_BIG), icon);
    EXPECT_EQ(GetWindowIcon(other.hwnd, ICON_BIG), nullptr);

    // `other` was shown last and lies on top; a topmost `top` stays above it when it is raised.
    const Point overlap{150, 150};
    EXPECT_EQ(WindowFromPoint(overlap), other.hwnd);
    SetWindowExStyle(top.hwnd, GetWindowExStyle(top.hwnd) | WS_EX_TOPMOST);
    EXPECT_TRUE(host.Saw(top.hwnd, observer::Change::StyleChanged));
    EXPECT_EQ(WindowFromPoint(overlap), top.hwnd);
    // Raising moves a window only among those of its own kind, so `other` stays below the topmost
    // one.
    BringWindowToTop(other.hwnd);
    EXPECT_EQ(WindowFromPoint(overlap), top.hwnd);
    SetWindowExStyle(top.hwnd, 0);
    // Raised again once the topmost style is gone, so the result does not depend on where clearing
    // the style left `top`.
    BringWindowToTop(other.hwnd);
    EXPECT_EQ(WindowFromPoint(overlap), other.hwnd);
}

TEST(WindowExtras, HidingMinimisesInsteadWhenNothingShowsTheTrayIcon) {
    enum class Host { None, WithTray, WithoutTray };
    struct Case {
        Host host;
        bool hasTrayIcon;
        bool shown;        // IsTrayIconShown
        bool minimisedOn;  // hiding minimises instead
    };
    // Only the third row minimises: the window has an icon, but the host does not show it, so
    // hiding would leave the user no way back. With no host at all an added icon counts as shown,
    // and a window without an icon is simply hidden.
    const Case cases[] = {
        {Host::None, true, true, false},
        {Host::WithTray, true, true, false},
        {Host::WithoutTray, true, false, true},
        {Host::WithoutTray, false, false, false},
    };
    for (const Case& c : cases) {
        // Declared before `top`, so the host is still installed while the window is destroyed at
        // the end of each row.
        std::unique_ptr<HostScope> host;
        if (c.host != Host::None) {
            host = std::make_unique<HostScope>();
            host->state->trayShown = c.host == Host::WithTray;
        }
        TopWindow top(Rect{0, 0, 200, 100});
        if (c.hasTrayIcon) {
            ASSERT_TRUE(
                AddTrayIcon(TrayIconData{top.hwnd, 1, WM_USER + 102, Image::Create(16, 16), L"Launcher"}));
        }
        EXPECT_EQ(IsTrayIconShown(top.hwnd, 1), c.shown);
        ShowWindow(top.hwnd, SW_HIDE);
        // A minimised window still counts as visible, so both checks share one expected value:
        // minimised gives true twice, hidden gives false twice.
        EXPECT_EQ(IsWindowVisible(top.hwnd), c.minimisedOn) << static_cast<int>(c.host);
        EXPECT_EQ(IsIconic(top.hwnd), c.minimisedOn) << static_cast<int>(c.host);
        // A child is hidden as asked whatever the tray does.
        HWND child =
            CreateControl(top.hwnd, kStaticClass, L"x", 5, Rect{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE);
        ShowWindow(child, SW_HIDE);
        // This reads the child's own style, because IsWindowVisible would also be false for a
        // child whose parent is hidden.
        EXPECT_FALSE(HasVisibleStyle(child));
        if (c.hasTrayIcon)
            DeleteTrayIcon(top.hwnd, 1);
    }
}
