// The main window's build: layout, shape, painting, the tray icon, the simple buttons, the repair
// and close buttons, and page messages.
#include <cstring>

#include "Procedure/ProcedureMessages.h"
#include "launcher/window/LauncherLayout.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Region.h"
#include "platform/ui/ShellDialogs.h"
#include "platform/ui/TrayIcon.h"
#include "telemetry/BuildSettings.h"
#include "tests/launcher/window/LauncherDlgFixture.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {
namespace {

// Both rectangles are in screen coordinates; subtracting the parent's corner makes the child's
// place relative to it. With a parent at (100, 50), a child whose left edge is at 133 gives 33.
// The corner is that of the whole window, not of its client area.
plat::Rect Place(plat::HWND parent, uint32_t id) {
    const plat::Rect window = plat::GetWindowRect(parent);
    plat::Rect r = plat::GetWindowRect(plat::GetDlgItem(parent, id));
    return plat::Rect{r.left - window.left, r.top - window.top, r.right - window.left, r.bottom - window.top};
}

// The checks don't stop at the first mismatch, so one run reports every wrong side, each with the
// control's id.
void ExpectPlace(plat::HWND parent, uint32_t id, int x, int y, int width, int height) {
    const plat::Rect r = Place(parent, id);
    EXPECT_EQ(r.left, x) << id;
    EXPECT_EQ(r.top, y) << id;
    EXPECT_EQ(r.Width(), width) << id;
    EXPECT_EQ(r.Height(), height) << id;
}

TEST_F(LauncherDlgTest, LayoutShapeAndPicture) {
    Open();
    const plat::Rect window = plat::GetWindowRect(hwnd);
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.Width(), 1280);
    EXPECT_EQ(window.Height(), 720);
    EXPECT_EQ(plat::GetWindowText(hwnd), L"Launcher");
    for (const LabelPlace& label : kLabelPlaces) {
        ExpectPlace(hwnd, label.id, label.x, label.y, label.width, label.height);
    }
    ExpectPlace(hwnd, 1002, 33, 645, 842, 15);
    const ButtonPlace buttons[] = {kStartButtonPlace, kCloseButtonPlace};
    for (const ButtonPlace& button : buttons) {
        // A button's size is that of its normal picture; its place entry supplies only the
        // position. A new picture of another size therefore changes the expected size as well.
        const plat::Image normal = plat::Image::LoadResource(button.normal);
        ExpectPlace(hwnd, button.id, button.x, button.y, normal.Width(), normal.Height());
    }
    for (const ButtonPlace& button : kRunTimeButtons) {
        const plat::Image normal = plat::Image::LoadResource(button.normal);
        ExpectPlace(hwnd, button.id, button.x, button.y, normal.Width(), normal.Height());
    }
    // These numbers are written out rather than taken from a layout table, so a mistaken edit to a
    // table can't change the expectation along with the window.
    ExpectPlace(hwnd, 1024, 985, 633, 188, 55);

    // Every pure white pixel of the picture is a hole; the rest is the window's.
    const plat::Image background = plat::Image::LoadResource(CWQLauncherDlg::kBackgroundBitmap);
    // The pixel checks below read from this picture, so there is no point in going on without it.
    ASSERT_FALSE(background.IsNull());
    plat::Region shape;
    ASSERT_TRUE(plat::GetWindowRegion(hwnd, shape));
    EXPECT_EQ(shape, plat::Region::FromMask(background));
    int holes = 0;
    // The comparison above relies on FromMask; this one checks the meaning of the mask pixel by
    // pixel. A step of 7 keeps it to 103 rows of 183 points.
    for (int y = 0; y < 720; y += 7) {
        for (int x = 0; x < 1280; x += 7) {
            const bool white = background.GetPixel(x, y) == plat::RGB(255, 255, 255);
            holes += white ? 1 : 0;
            ASSERT_EQ(shape.Contains(x, y), !white) << x << "," << y;
        }
    }
    // Without at least one white sample, the loop would have tested only the solid part of the
    // shape.
    EXPECT_GT(holes, 0);

    // The background shows where no control lies; the labels show it through.
    plat::UpdateWindow(hwnd);
    // Painting has to be finished before the image is taken, or the comparison could read old
    // pixels.
    plat::RunUntilIdle();
    const plat::Image image = plat::WindowImage(hwnd);
    for (plat::Point p : {plat::Point{700, 50}, plat::Point{600, 500}, plat::Point{40, 630}}) {
        // A white pixel is a hole in the window, so there is no painted background to compare at
        // that point.
        if (background.GetPixel(p.x, p.y) != plat::RGB(255, 255, 255)) {
            EXPECT_EQ(image.GetPixel(p.x, p.y), background.GetPixel(p.x, p.y)) << p.x << "," << p.y;
        }
    }
}

TEST_F(LauncherDlgTest, KeysTrayAndSimpleButtons) {
    Open();
    // The about item of the system menu, the icons of the task bar.
    plat::HMENU systemMenu = plat::GetSystemMenu(hwnd, false);
    const int items = plat::GetMenuItemCount(systemMenu);
    // The last item is read by the index items - 1, so the count must be known to be large enough
    // first.
    ASSERT_GE(items, 2);
    EXPECT_EQ(plat::GetMenuItemID(systemMenu, items - 1), 16u);
    EXPECT_EQ(plat::GetMenuString(systemMenu, items - 1), L"关于 WQLauncher(&A)...");
    EXPECT_NE(plat::GetWindowIcon(hwnd, plat::ICON_BIG), nullptr);
    EXPECT_NE(plat::GetWindowIcon(hwnd, plat::ICON_SMALL), nullptr);

    // A press on the background drags.
    EXPECT_EQ(Send(plat::WM_NCHITTEST, 0, plat::MAKELPARAM(700, 50)), plat::HTCAPTION);
    plat::ShowWindow(hwnd, plat::SW_SHOW);
    Send(plat::WM_COMMAND, plat::MAKEWPARAM(CWQLauncherDlg::kCmdMinimize, 0));
    EXPECT_TRUE(plat::IsIconic(hwnd));
    EXPECT_EQ(dialog->CloseCount(), 0);

    // The tray icon brings the window back; its menu's one item ends the launcher.
    ASSERT_TRUE(plat::HasTrayIcon(hwnd, 0));
    // The window is hidden first, so its being visible afterwards can only come from the click on
    // the icon.
    plat::ShowWindow(hwnd, plat::SW_HIDE);
    ASSERT_TRUE(plat::ClickTrayIcon(hwnd, 0, plat::WM_LBUTTONDOWN));
    plat::RunUntilIdle();
    EXPECT_TRUE(plat::IsWindowVisible(hwnd));
    EXPECT_NE(plat::GetWindowExStyle(hwnd) & plat::WS_EX_TOPMOST, 0u);
    std::vector<plat::MenuItem> offered;
    // This callback stands in for the user: it records the items offered and picks the first. It
    // calls front(), so the menu must have at least one item. It also holds a reference to a
    // local, which is why it is removed again right after the click.
    plat::SetPopupMenuAnswer([&offered](const std::vector<plat::MenuItem>& items) {
        offered = items;
        return items.front().id;
    });
    ASSERT_TRUE(plat::ClickTrayIcon(hwnd, 0, plat::WM_RBUTTONDOWN));
    plat::RunUntilIdle();
    plat::SetPopupMenuAnswer(nullptr);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].id, 32772u);
    EXPECT_EQ(offered[0].text, L"退出");
    // The count was still 0 after minimizing, so this one close comes from the menu item.
    EXPECT_EQ(dialog->CloseCount(), 1);

    // The link buttons open their pages.
    Send(plat::WM_COMMAND, plat::MAKEWPARAM(CWQLauncherDlg::kCmdStore, 0));
    Send(plat::WM_COMMAND, plat::MAKEWPARAM(CWQLauncherDlg::kCmdDiscord, 0));
    // The comparison covers order as well as content: the store page first, then Discord, each
    // exactly once.
    EXPECT_EQ(openedUrls, (std::vector<std::string>{GetBuildSetting(BuildSetting::StoreUrl),
                                                    GetBuildSetting(BuildSetting::DiscordUrl)}));

    // The handle is copied first, so the last check still names the old window after the dialog is
    // destroyed.
    plat::HWND window = hwnd;
    dialog.reset();
    EXPECT_FALSE(plat::HasTrayIcon(window, 0));
}

TEST_F(LauncherDlgTest, RepairButton) {
    constexpr const wchar_t* kRefusal =
        L"The client is currently being downloaded, so the repair function cannot be used. Please use it "
        L"after the download is complete.";
    struct Row {
        LauncherMode mode;
        bool busy;
        int answer;
        bool confirmation;  // else the refusal
        bool repairs;
    };
    // Both install modes and a busy patch lead to the refusal, where even answer 1 starts nothing.
    // The other rows get the confirmation, where 1 starts the repair and 2 leaves the mode alone.
    const Row rows[] = {
        {MODE_INSTALL, false, 1, false, false}, {MODE_RP_INSTALL, false, 1, false, false},
        {MODE_PATCH, true, 1, false, false},    {MODE_READY, false, 2, true, false},
        {MODE_READY, false, 1, true, true},     {MODE_PATCH, false, 1, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " busy " << row.busy);
        dialog.reset();
        Open();
        Reach(row.mode);
        // Busy is set only after the mode is reached and cleared at the end of the row, so it
        // affects nothing but the button press.
        procedures.busy = row.busy;
        Answer({row.answer});
        Send(plat::WM_COMMAND, plat::MAKEWPARAM(CWQLauncherDlg::kCmdRepair, 0));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, L"Repair Client");
        // Searching backwards from position 0 is a prefix test: it gives 0 when the text begins
        // with the expected words and npos otherwise.
        EXPECT_EQ(boxes[0].text.rfind(row.confirmation ? L"If update issues persist" : kRefusal, 0), 0u);
        EXPECT_EQ(procedures.calls.size(), row.repairs ? 1u : 0u);
        EXPECT_EQ(dialog->Mode(), row.repairs ? MODE_REPAIR : row.mode);
        procedures.busy = false;
    }
    // The repair's start disables the start button.
    Send(WM_PROC_REPAIR_START);
    EXPECT_FALSE(plat::IsWindowEnabled(plat::GetDlgItem(hwnd, CWQLauncherDlg::kStartButton)));
}

TEST_F(LauncherDlgTest, KeepingTheRunningGameAtTheRepairButtonKeepsTheLauncherAsItWas) {
    for (LauncherMode mode : {MODE_READY, MODE_PATCH}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        dialog.reset();
        Open();
        Reach(mode);
        // The manager refuses the start when the user answers "Client is running! Close client?"
        // with anything but Confirm.
        procedures.accept = false;
        Answer({1});
        Send(plat::WM_COMMAND, plat::MAKEWPARAM(CWQLauncherDlg::kCmdRepair, 0));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, L"Repair Client");
        // The call is recorded although it was refused. The button therefore did ask for the
        // repair, and the unchanged mode below is the result of the refusal.
        EXPECT_EQ(procedures.calls, std::vector<std::string>{"repair http://127.0.0.1:9/rp"});
        EXPECT_EQ(dialog->Mode(), mode);
        EXPECT_EQ(dialog->CloseCount(), 0);
        procedures.accept = true;
    }
}

TEST_F(LauncherDlgTest, CloseButton) {
    struct Row {
        LauncherMode mode;
        int answer;
        int closes;
        bool visible;
    };
    // Answer 1 closes from the ready state and 4 closes during a patch; 2 keeps the launcher as it
    // is. Answer 3 during an install closes nothing but hides the window.
    const Row rows[] = {
        {MODE_READY, 1, 1, true}, {MODE_READY, 2, 0, true}, {MODE_INSTALL, 3, 0, false},
        {MODE_PATCH, 4, 1, true}, {MODE_PATCH, 2, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " answer " << row.answer);
        dialog.reset();
        Open();
        // The window is shown first, so that a hidden window afterwards is due to the answer.
        plat::ShowWindow(hwnd, plat::SW_SHOW);
        Reach(row.mode);
        Answer({row.answer});
        Send(plat::WM_COMMAND, plat::MAKEWPARAM(CWQLauncherDlg::kCloseButton, 0));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, L"Tips");
        // The box offers to minimize only outside the ready state, when there is a download that
        // could go on in the background.
        EXPECT_EQ(boxes[0].minimizeShown, row.mode != MODE_READY);
        EXPECT_EQ(boxes[0].text, row.mode == MODE_READY
                                     ? L"\r\nAre you sure to exit?"
                                     : L"\r\nDirectly exiting will interrupt the download of game resources");
        EXPECT_EQ(dialog->CloseCount(), row.closes);
        // Visibility matters only for answers that keep the launcher running.
        if (row.closes == 0) {
            EXPECT_EQ(plat::IsWindowVisible(hwnd), row.visible);
        }
    }
}

// The copy includes the terminating null, so "gotoUrl" takes 8 bytes. It is made with new[] and
// handed over with the posted message; the receiver must release it with delete[], and the sender
// must not touch it after posting.
char* NewText(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

TEST_F(LauncherDlgTest, PageMessagesOpenOnlyWebAddresses) {
    Open();
    const struct {
        const char* name;
        const char* argument;
        bool opened;
    } rows[] = {
        {"gotoUrl", "https://store.example/#/vl", true},
        {"gotoUrl", "HTTP://news.example/a?b=c", true},
        {"gotoUrl", "file:///etc/passwd", false},
        {"gotoUrl", "-display", false},
        {"gotoUrl", "https:///nohost", false},
        {"gotoUrl", "http://a.example/ x", false},
        {"gotoUrl", "", false},
        {"gotoUrl", "https://store.example/\tx", false},
        {"gotoUrl", "https://store.example/\rx", false},
        {"gotoUrl", "https://store.example/\nx", false},
        {"gotoUrl", "javascript:alert(1)", false},
        {"gotoUrl", "data:text/html,<script>alert(1)</script>", false},
        {"openUrl", "https://store.example/", false},
        {"GOTOURL", "https://store.example/", false},
    };
    for (const auto& row : rows) {
        openedUrls.clear();
        // A second passes between rows, so the limit of one opened address a second can't be the
        // reason for a refusal here.
        clockMilliseconds += 1000;
        // The window frees both arrays (a leak or a double free fails under the sanitizers).
        plat::PostMessage(hwnd, WM_WEBVIEW_MESSAGE, reinterpret_cast<plat::WPARAM>(NewText(row.name)),
                          reinterpret_cast<plat::LPARAM>(NewText(row.argument)));
        plat::RunUntilIdle();
        EXPECT_EQ(openedUrls.size(), row.opened ? 1u : 0u) << row.argument;
        if (row.opened) {
            EXPECT_EQ(openedUrls[0], row.argument);
        }
    }
    // A null argument reads as empty.
    plat::PostMessage(hwnd, WM_WEBVIEW_MESSAGE, reinterpret_cast<plat::WPARAM>(NewText("gotoUrl")), 0);
    plat::RunUntilIdle();
    EXPECT_TRUE(openedUrls.empty());
    // Label 1021 is where a failed start shows its error; page messages must leave it empty.
    EXPECT_EQ(Label(1021), L"");
}

// This counts occurrences, not lines, so it equals the number of lines only when the part appears
// once in each. The search resumes one character further on, so overlapping matches count too:
// "aa" is found twice in "aaa".
size_t LogLinesWith(const std::string& part) {
    const std::string log = ReadWholeFile("Launch.log");
    size_t count = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(LauncherDlgTest, APageOpensAtMostTenAddressesAMinute) {
    // A page that calls gotoUrl at a steady pace for five minutes.
    const struct {
        uint32_t every;
        size_t opened;
    } rows[] = {{100, 50}, {900, 50}, {1000, 50}, {6000, 50}, {7000, 43}, {60000, 5}};
    // Paces of 6 seconds or less reach the limit, 10 in each of 5 minutes, which makes 50. Every 7
    // seconds gives calls at 0, 7000 and so on up to 294000, which is 43, at most 9 in any minute,
    // so all of them open. Every minute gives 5.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "every " << row.every << " ms");
        dialog.reset();
        Open();
        openedUrls.clear();
        std::vector<uint32_t> openedAt;
        // Each row starts two minutes later on the clock, so no open from the row before falls
        // into its first minute.
        const uint32_t start = clockMilliseconds += 120000;
        for (uint32_t at = 0; at < 5 * 60000; at += row.every) {
            clockMilliseconds = start + at;
            // Comparing the count before and after the message loop tells whether this very call
            // opened its address. The loop runs before the clock moves on, so each message is
            // handled at its own time.
            const size_t before = openedUrls.size();
            plat::PostMessage(hwnd, WM_WEBVIEW_MESSAGE, reinterpret_cast<plat::WPARAM>(NewText("gotoUrl")),
                              reinterpret_cast<plat::LPARAM>(NewText("https://store.example/")));
            plat::RunUntilIdle();
            if (openedUrls.size() > before) {
                openedAt.push_back(at);
            }
        }
        EXPECT_EQ(openedUrls.size(), row.opened);
        // Opens i - 10 to i are eleven in number. If the outer two are at least 60000 ms apart, no
        // minute holds more than ten. This checks a sliding minute, which the totals alone would
        // not show.
        for (size_t i = 10; i < openedAt.size(); ++i) {
            EXPECT_GE(openedAt[i] - openedAt[i - 10], 60000u) << "eleven opens within a minute";
        }
        for (size_t i = 1; i < openedAt.size(); ++i) {
            EXPECT_GE(openedAt[i] - openedAt[i - 1], 1000u) << "two opens within a second";
        }
    }
}

TEST_F(LauncherDlgTest, RefusedAddressesAreLoggedAtMostOnceAMinuteInAnyRhythm) {
    Open();
    int refusals = 0;
    // Every refusal is counted and handled at once, so the clock value set before the call applies
    // to it.
    const auto refuse = [this, &refusals](const char* url) {
        ++refusals;
        plat::PostMessage(hwnd, WM_WEBVIEW_MESSAGE, reinterpret_cast<plat::WPARAM>(NewText("gotoUrl")),
                          reinterpret_cast<plat::LPARAM>(NewText(url)));
        plat::RunUntilIdle();
    };
    clockMilliseconds = 5000;
    // A flood, then one refusal every 1.1 seconds: one line in that minute.
    for (int i = 0; i < 200; ++i) {
        refuse("file:///etc/passwd");
        clockMilliseconds += 10;
    }
    // The flood ends at 7000 and 52 more steps of 1100 bring the clock to 64200, still short of
    // 65000, a minute after the first line.
    while (clockMilliseconds < 5000 + 60 * 1000 - 1100) {
        clockMilliseconds += 1100;
        refuse("javascript:alert(1)");
    }
    EXPECT_EQ(LogLinesWith("gotoUrl refused"), 1u);
    // A minute after the line, the next says how many refusals it stands for.
    clockMilliseconds += 1100;
    refuse("javascript:alert(1)");
    EXPECT_EQ(LogLinesWith("gotoUrl refused"), 2u);
    // All but the first line's own.
    EXPECT_EQ(LogLinesWith("(" + std::to_string(refusals - 1) + " times)"), 1u);
    EXPECT_TRUE(openedUrls.empty());
}

TEST_F(LauncherDlgTest, APageOpensAtMostOneAddressASecond) {
    Open();
    // Unlike a helper that runs the message loop itself, this only posts, so several messages can
    // be queued and then handled at the same clock value.
    auto goTo = [this](const std::string& url) {
        plat::PostMessage(hwnd, WM_WEBVIEW_MESSAGE, reinterpret_cast<plat::WPARAM>(NewText("gotoUrl")),
                          reinterpret_cast<plat::LPARAM>(NewText(url.c_str())));
    };
    const auto dropLines = [] { return LogLinesWith("gotoUrl dropped"); };
    clockMilliseconds = 5000;
    for (int i = 0; i < 200; ++i) {
        goTo("https://store.example/" + std::to_string(i));
    }
    // All 200 messages are handled at 5000: the first opens and the other 199 are dropped, with
    // one log line for them all.
    plat::RunUntilIdle();
    EXPECT_EQ(openedUrls, std::vector<std::string>{"https://store.example/0"});
    EXPECT_EQ(dropLines(), 1u);

    // One millisecond short of a second after the open at 5000, so the address is still dropped.
    // At 6000 the full second has passed and the first of the two addresses opens.
    clockMilliseconds = 5999;
    goTo("https://store.example/late");
    plat::RunUntilIdle();
    EXPECT_EQ(openedUrls.size(), 1u);
    clockMilliseconds = 6000;
    goTo("https://store.example/next");
    goTo("https://store.example/dropped");
    plat::RunUntilIdle();
    EXPECT_EQ(openedUrls,
              (std::vector<std::string>{"https://store.example/0", "https://store.example/next"}));
    EXPECT_EQ(dropLines(), 1u);  // the next line waits for a minute after the first

    // An address that cannot be opened (no process could be made) is logged; the window goes on.
    urlOpens = false;
    // A full second after the open at 6000, so the address gets past the limit and the failure
    // comes from the opening itself.
    clockMilliseconds = 7000;
    goTo("https://store.example/unopened");
    plat::RunUntilIdle();
    EXPECT_NE(ReadWholeFile("Launch.log").find("gotoUrl failed"), std::string::npos);
    EXPECT_TRUE(plat::IsWindow(hwnd));
}

}  // namespace
}  // namespace velmora::test
