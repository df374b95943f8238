// The uninstaller's windows without a display: the main window's shape, controls and pages, the
// removal started by its button (refused, then done) with the message box answered by a click,
// the progress bar, the system menu's commands and the close button.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>

#include "platform/base/MachineLock.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Region.h"
#include "skin/CWQSkinText.h"
#include "tests/uninstall/InstallFixture.h"
#include "uninstall/CWQMsgDlg.h"
#include "uninstall/CWQUninstallDlg.h"
#include "uninstall/RunUninstall.h"

namespace fs = std::filesystem;
using namespace plat;
using namespace uninstall_test;

namespace {

// Installs a modal hook for the life of the object.
class ModalHook {
public:
    // The destructor clears the hook rather than putting back an earlier one, so two of these
    // objects must not overlap: ending the older one would also take away the newer one's hook.
    explicit ModalHook(std::function<void(HWND)> hook) { SetModalHook(std::move(hook)); }
    ~ModalHook() { SetModalHook(nullptr); }
};

// The point is in the control's own client coordinates, counted from its top left corner: a client
// area of 160 by 48 gives (80, 24).
Point Centre(HWND control) {
    const Rect rect = GetClientRect(control);
    return Point{rect.Width() / 2, rect.Height() / 2};
}

// What a hook saw of each message box before it clicked the confirm button.
struct SeenBoxes {
    // AnswerBox holds this while it appends. The tests read the lists without it, once
    // WaitForWorker has returned.
    std::mutex lock;
    std::vector<std::wstring> texts;
    // Filled together with the other two lists, so one index means the same box in all three.
    std::vector<bool> ownerEnabled;
    std::vector<Rect> rects;
};

// Each test gets a fresh window that runs without a modal loop. Posted clicks and messages
// therefore take effect only when the test pumps them, with RunUntilIdle or WaitForWorker.
class UninstallWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook is set before the window exists, so a message box can't open without something
        // there to click it away.
        hook_ = std::make_unique<ModalHook>([this](HWND box) { AnswerBox(box); });
        ASSERT_TRUE(dialog_.Create());
        window_ = dialog_.GetSafeHwnd();
    }
    void TearDown() override {
        // The worker goes first: a removal still running may yet bring up a box, and without the
        // hook nobody would answer it.
        WaitForWorker();
        hook_.reset();
    }

    // Runs for each modal window that opens. It notes the box's state while the box is still up,
    // then queues the click that ends it; windows of other classes are left alone.
    void AnswerBox(HWND box) {
        if (GetClassName(box) != "CWQMsgDlg") {
            return;
        }
        {
            // The inner block releases the lock before the click is queued.
            std::lock_guard<std::mutex> guard(seen_.lock);
            const CWQSkinText* label = CWQSkinText::FromHandle(GetDlgItem(box, CWQMsgDlg::kTextLabel));
            // The placeholder makes the comparison of texts fail in the test, where a null label
            // would otherwise end the whole run.
            seen_.texts.push_back(label != nullptr ? label->GetText() : L"?");
            seen_.ownerEnabled.push_back(IsWindowEnabled(window_));
            seen_.rects.push_back(GetWindowRect(box));
        }
        const HWND confirm = GetDlgItem(box, CWQMsgDlg::kConfirmButton);
        // The click is posted rather than sent, so the box handles it from its own message loop
        // after this hook has returned.
        PostClick(confirm, Centre(confirm));
    }

    // Only queues the click. Two calls in a row put both presses in the queue before the window
    // has handled the first.
    void ClickUninstall() {
        const HWND button = dialog_.UninstallButton()->GetSafeHwnd();
        PostClick(button, Centre(button));
    }

    // Runs this thread's messages until the worker has ended, then what it posted.
    void WaitForWorker() {
        // Without a worker there is nothing to wait for, and only the queued messages are run.
        if (auto worker = dialog_.GetWorker()) {
            Waitable* objects[] = {worker.get()};
            // Messages are pumped during the wait because this thread owns the window that the
            // worker reports to. The limit of 20 seconds turns a hang into a failed check.
            EXPECT_EQ(WaitPumping(objects, 1, 20000), kWaitObject0);
        }
        // What the worker posted just before it ended can still be in the queue when the wait
        // returns.
        RunUntilIdle();
    }

    // The page whose controls show, checked control by control; -1 for any other mix.
    int ShownPage() {
        // The order of these entries must match the columns of the table below: a control added
        // here needs a column in each row.
        const std::vector<bool> shown = {
            HasVisibleStyle(dialog_.CancelButton()->GetSafeHwnd()),
            HasVisibleStyle(dialog_.UninstallButton()->GetSafeHwnd()),
            HasVisibleStyle(dialog_.QuestionText()->GetSafeHwnd()),
            HasVisibleStyle(dialog_.HintText()->GetSafeHwnd()),
            HasVisibleStyle(dialog_.ProgressBar().GetSafeHwnd()),
            HasVisibleStyle(dialog_.GoodbyeButton()->GetSafeHwnd()),
            HasVisibleStyle(dialog_.FarewellText()->GetSafeHwnd()),
        };
        // Row 0 is the question with its two buttons, row 1 the progress bar alone, row 2 the
        // farewell text with its button.
        const std::vector<bool> pages[] = {
            {true, true, true, true, false, false, false},
            {false, false, false, false, true, false, false},
            {false, false, false, false, false, true, true},
        };
        // Whole rows are compared, so one control left over from another page gives -1 and not the
        // nearest page.
        for (int page = 0; page < 3; ++page) {
            if (shown == pages[page]) {
                return page;
            }
        }
        return -1;
    }

    CWQUninstallDlg dialog_;
    HWND window_ = nullptr;
    SeenBoxes seen_;
    // Declared last and so destroyed first: its callback uses the members above.
    std::unique_ptr<ModalHook> hook_;
};

TEST_F(UninstallWindow, OpensShapedOnTheConfirmPage) {
    EXPECT_TRUE(dialog_.IsMaskLoaded());
    EXPECT_TRUE(dialog_.IsBackgroundLoaded());
    const Rect rect = GetWindowRect(window_);
    EXPECT_EQ(rect.Width(), 760);
    EXPECT_EQ(rect.Height(), 424);
    // The region is in window coordinates, so (0, 0) is the window's top left corner and (380,
    // 212) the middle of its 760 by 424 area.
    Region shape;
    ASSERT_TRUE(GetWindowRegion(window_, shape));
    EXPECT_FALSE(shape.Contains(0, 0));  // the rounded corner is outside
    EXPECT_TRUE(shape.Contains(380, 212));
    EXPECT_EQ(ShownPage(), 0);
    // These two buttons belong to no page, and ShownPage doesn't look at them.
    for (uint32_t id : {CWQUninstallDlg::kCloseButton, CWQUninstallDlg::kMinimizeButton}) {
        EXPECT_TRUE(HasVisibleStyle(GetDlgItem(window_, id))) << id;
    }
    struct Place {
        HWND control;
        Rect rect;
    };
    // The rectangles count from the window's top left corner. The uninstall button, from 570 to
    // 730 and from 336 to 384, is 160 wide and 48 high.
    const Place places[] = {
        {dialog_.UninstallButton()->GetSafeHwnd(), {570, 336, 730, 384}},
        {dialog_.CancelButton()->GetSafeHwnd(), {380, 336, 540, 384}},
        {dialog_.ProgressBar().GetSafeHwnd(), {30, 380, 730, 399}},
        {dialog_.HintText()->GetSafeHwnd(), {44, 170, 544, 200}},
    };
    for (const Place& place : places) {
        // The control's rectangle is in screen coordinates, so the window's own position is
        // subtracted before comparing.
        const Rect screen = GetWindowRect(place.control);
        EXPECT_EQ(screen.left - rect.left, place.rect.left);
        EXPECT_EQ(screen.top - rect.top, place.rect.top);
        EXPECT_EQ(screen.Width(), place.rect.Width());
        EXPECT_EQ(screen.Height(), place.rect.Height());
    }
    // Dragged by any point that is not a control.
    EXPECT_EQ(SendMessage(window_, WM_NCHITTEST, 0, MAKELPARAM(rect.left + 300, rect.top + 60)), HTCAPTION);
}

TEST_F(UninstallWindow, PageMessagesSwitchTheControls) {
    // Each pair is the page asked for and the page then expected. A number without a page changes
    // nothing: 7 after page 0 leaves 0, and 3 after page 1 leaves 1.
    const std::pair<WPARAM, int> steps[] = {{1, 1}, {2, 2}, {0, 0}, {7, 0}, {1, 1}, {3, 1}};
    for (const auto& [page, shown] : steps) {
        PostMessage(window_, WM_UNINSTALL_PAGE, page, 0);
        RunUntilIdle();
        EXPECT_EQ(ShownPage(), shown) << "page " << page;
    }
}

TEST_F(UninstallWindow, RefusalShowsTheBoxAndComesBackThenASecondPressRemoves) {
    // No installation has been made yet, so this removal is refused.
    ClickUninstall();
    ClickUninstall();  // a quick second press starts no second removal
    RunUntilIdle();
    WaitForWorker();
    // Exactly one text is expected, which also shows that the second press led to no second box.
    EXPECT_EQ(seen_.texts, std::vector<std::wstring>{kNotFound});
    // The main window is disabled while the box is up, as the owner of a modal box should be.
    EXPECT_EQ(seen_.ownerEnabled, std::vector<bool>{false});
    EXPECT_EQ(ShownPage(), 0);
    // The worker must be gone, or the press further down would be ignored like the quick second
    // one above.
    EXPECT_FALSE(dialog_.IsWorkerRunning());
    // The box stands in the middle of the window.
    const Rect main = GetWindowRect(window_);
    // With at(), a missing box ends the test with an exception and not with a read past the end.
    const Rect box = seen_.rects.at(0);
    EXPECT_EQ(box.Width(), 486);
    // Half of the spare width, (760 - 486) / 2 = 137; the line below does the same for the height,
    // (424 - 272) / 2 = 76.
    EXPECT_EQ(box.left - main.left, (760 - 486) / 2);
    EXPECT_EQ(box.top - main.top, (424 - 272) / 2);

    // Made only now, so that the same window meets first a missing and then a present
    // installation.
    const FixtureInstall install = MakeFixtureInstall();
    ClickUninstall();
    RunUntilIdle();
    WaitForWorker();
    // Still the one box from the refusal: a removal that succeeds shows none.
    EXPECT_EQ(seen_.texts.size(), 1u);
    EXPECT_EQ(ShownPage(), 2);
    EXPECT_EQ(dialog_.ProgressBar().GetUpper(), 100);
    EXPECT_EQ(dialog_.ProgressBar().GetPos(), 100);
    EXPECT_FALSE(fs::exists(install.folder));
    EXPECT_FALSE(EntryExists());
}

// Another uninstaller removes this installation: the box says so, and once it is confirmed the
// window ends (a window run without its modal loop hides) with nothing removed.
TEST_F(UninstallWindow, AnotherUninstallAtWorkIsShownThenTheWindowEnds) {
    // The installation is really there, so the refusal can only come from the lock.
    const FixtureInstall install = MakeFixtureInstall();
    const auto before = TreeListing(install.folder);
    std::unique_ptr<MachineLock> other;  // another uninstaller at work
    // The lock is held until the test ends, so the window's own attempt must fail.
    ASSERT_EQ(TakeMachineLock(kUninstallLockName, &other), MachineLockResult::kTaken);
    // Checked first, so that the hidden window at the end is known to be a change.
    ASSERT_TRUE(IsWindowVisible(window_));
    ClickUninstall();
    RunUntilIdle();
    WaitForWorker();
    EXPECT_EQ(seen_.texts, std::vector<std::wstring>{kAlreadyRunning});
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_EQ(TreeListing(install.folder), before);
    EXPECT_TRUE(EntryExists());
}

TEST_F(UninstallWindow, ProgressFollowsTheCountsClampedToTheBar) {
    struct Step {
        WPARAM handled;
        LPARAM count;
        int32_t upper, position;
    };
    // The count becomes the bar's upper end and the handled number its position, held to that end:
    // 9 of 7 stands at 7 of 7. Numbers above the 32-bit range, such as 5,000,000,000, stop at
    // INT32_MAX and don't wrap.
    const Step steps[] = {
        {0, 0, 0, 0},
        {100, 100, 100, 100},
        {3, 7, 7, 3},
        {9, 7, 7, 7},
        {WPARAM{5000000000}, LPARAM{6000000000}, INT32_MAX, INT32_MAX},
    };
    for (const Step& step : steps) {
        PostMessage(window_, WM_UNINSTALL_PROGRESS, step.handled, step.count);
        RunUntilIdle();
        EXPECT_EQ(dialog_.ProgressBar().GetUpper(), step.upper) << step.count;
        EXPECT_EQ(dialog_.ProgressBar().GetPos(), step.position) << step.handled;
    }
}

TEST_F(UninstallWindow, SystemMenuCarriesTheAboutItemOnceAndItsCommandsWork) {
    // With false the call returns the window's own menu as it stands; true would reset it and lose
    // the added item.
    HMENU menu = GetSystemMenu(window_, false);
    const int count = GetMenuItemCount(menu);
    // The checks below index the last two items, so fewer than two must stop the test here.
    ASSERT_GE(count, 2);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), CWQUninstallDlg::kAboutCommand);
    EXPECT_EQ(GetMenuString(menu, count - 1), L"关于 WQUninstall(&A)...");
    // The item above the about entry has no text, as a separator has none.
    EXPECT_EQ(GetMenuString(menu, count - 2), L"");
    int aboutItems = 0;
    // The whole menu is searched, because a second about item elsewhere would pass the checks on
    // the last place.
    for (int i = 0; i < count; ++i)
        aboutItems += GetMenuItemID(menu, i) == CWQUninstallDlg::kAboutCommand ? 1 : 0;
    EXPECT_EQ(aboutItems, 1);
    EXPECT_NE(GetWindowIcon(window_, ICON_BIG), nullptr);
    EXPECT_NE(GetWindowExStyle(window_) & WS_EX_APPWINDOW, 0u);

    std::string aboutClass;
    std::wstring aboutTitle;
    // The old hook must be gone before the new one is built. A plain assignment would install the
    // new hook first and then destroy the old object, whose destructor clears whatever hook is
    // set.
    hook_.reset();
    hook_ = std::make_unique<ModalHook>([&](HWND box) {
        aboutClass = GetClassName(box);
        aboutTitle = GetWindowText(box);
        // Posted, so that the about box ends itself from its own loop once the hook has returned.
        PostMessage(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    // SendMessage returns only after the about box has closed, so both strings are filled without
    // any pumping here.
    SendMessage(window_, WM_SYSCOMMAND, CWQUninstallDlg::kAboutCommand, 0);
    EXPECT_EQ(aboutClass, "CAboutDlg");
    EXPECT_EQ(aboutTitle, L"关于 WQUninstall");
    // Emptied so that the check after minimizing can tell that no further box opened.
    aboutClass.clear();
    SendMessage(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(window_));
    EXPECT_EQ(aboutClass, "");
    SendMessage(window_, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(window_));
    const HWND minimize = GetDlgItem(window_, CWQUninstallDlg::kMinimizeButton);
    PostClick(minimize, Centre(minimize));
    RunUntilIdle();
    EXPECT_TRUE(IsIconic(window_));
}

// Unlike the fixture, this runs the real modal loop. The hook is handed the main window itself and
// acts as the user from inside the loop.
TEST(UninstallWindowModal, CloseButtonEndsTheWindowOnTheProgressPage) {
    CWQUninstallDlg dialog;
    ModalHook hook([&](HWND window) {
        // Sent rather than posted, so the progress page is already showing when the click is
        // queued.
        SendMessage(window, WM_UNINSTALL_PAGE, 1, 0);
        const HWND close = GetDlgItem(window, CWQUninstallDlg::kCloseButton);
        PostClick(close, Centre(close));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

}  // namespace

namespace {

TEST(UninstallMessageBox, ShapedBoxWithTextAndButtonClosedByEscapeOrConfirm) {
    struct Seen {
        Rect box, label, button;
        bool shaped = false;
    } seen;
    // The first two values are keys posted to the box; 0 stands for a click on the confirm button.
    const WPARAM answers[] = {VK_ESCAPE, VK_RETURN, 0};
    for (WPARAM answer : answers) {
        // Cleared for each round, so that values from an earlier box can't satisfy the checks of a
        // later one.
        seen = Seen{};
        ModalHook hook([&](HWND box) {
            seen.box = GetWindowRect(box);
            seen.label = GetWindowRect(GetDlgItem(box, CWQMsgDlg::kTextLabel));
            const HWND confirm = GetDlgItem(box, CWQMsgDlg::kConfirmButton);
            seen.button = GetWindowRect(confirm);
            Region shape;
            seen.shaped = GetWindowRegion(box, shape) && !shape.Contains(0, 0);
            if (answer != 0) {
                PostKeyPress(box, answer);
            } else {
                PostClick(confirm, Centre(confirm));
            }
        });
        // Returns only when the box has ended, so a way of closing that doesn't work would hang
        // the test here. By then the hook has filled the measurements.
        CWQMsgDlg::ShowMessage(L"A message long enough to wrap inside the box of the uninstaller", nullptr);
        EXPECT_EQ(seen.box.Width(), 486) << answer;
        EXPECT_EQ(seen.box.Height(), 272);
        EXPECT_TRUE(seen.shaped);
        // The label runs from 32 to 452 in a box 486 wide and from 75 to 175 in height, which
        // leaves it above the button's top at 193.
        EXPECT_EQ(seen.label.left - seen.box.left, 32);
        EXPECT_EQ(seen.label.top - seen.box.top, 75);
        EXPECT_EQ(seen.label.Width(), 420);
        EXPECT_EQ(seen.label.Height(), 100);
        EXPECT_EQ(seen.button.left - seen.box.left, 295);
        EXPECT_EQ(seen.button.top - seen.box.top, 193);
    }
}

}  // namespace
