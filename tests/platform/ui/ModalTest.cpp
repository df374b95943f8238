// Modal loops in the middle of cross-thread sends: the re-entrant chains the procedures and the
// message boxes build.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/base/Sync.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "tests/platform/ui/UiTestWindows.h"

namespace plat {
namespace {

using test::TopWindow;

// The first test's two workers each send one of these to the same window. Handling the step leads
// to the result: the step is answered with 5 after a box has run, and the result brings 42 in its
// wParam and ends the loop.
constexpr UINT kWorkerStep = WM_APP + 1;
constexpr UINT kWorkerResult = WM_APP + 2;

// The button ids double as the values the tests expect back from DialogBox. The controls'
// rectangles count from the box's own corner: the box is 200 wide, and Cancel spans 110 to 190 of
// that.
DialogTemplate Box() {
    DialogTemplate box;
    box.title = L"Attention";
    box.rect = Rect{300, 300, 500, 400};
    box.controls = {
        {kStaticClass, L"Close client?", 100, Rect{10, 10, 190, 40}},
        {kButtonClass, L"Confirm", IDOK, Rect{10, 60, 90, 90}},
        {kButtonClass, L"Cancel", IDCANCEL, Rect{110, 60, 190, 90}},
    };
    return box;
}

// Answers every modal box by clicking the button with `id`, after checking the box's owner.
class BoxAnswer {
public:
    // The hook keeps a pointer to this object, so the object must outlive every box it answers.
    // The destructor removes the hook before the counters go.
    BoxAnswer(uint32_t id, HWND owner) {
        SetModalHook([this, id, owner](HWND box) {
            ++shown;
            ownerWasDisabled = !IsWindowEnabled(owner);
            PostClick(GetDlgItem(box, id), Point{3, 3});
        });
    }
    ~BoxAnswer() { SetModalHook(nullptr); }
    // Atomic because a worker may be running the box while the test's own thread reads the
    // outcome.
    std::atomic<int> shown{0};
    std::atomic<bool> ownerWasDisabled{false};
};

TEST(Modal, AHandlerOfAWorkersSendShowsABoxThenStartsTheNextWorker) {
    std::thread second;
    std::atomic<LRESULT> firstAnswer{0};
    // Plain variables are enough here, as a sent message is handled on the thread that owns the
    // window, which is also the one that reads them. firstAnswer is written by a worker instead.
    intptr_t boxResult = 0;
    WPARAM secondValue = 0;
    TopWindow main(Rect{0, 0, 640, 480}, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == kWorkerStep) {
            // The worker waits in its send while this thread runs a modal box and then starts the
            // next worker, which sends too.
            boxResult = DialogBox(Box(), h, nullptr);
            // The handle is captured by value because this call's parameters may be gone before
            // the thread uses them. Joining here would deadlock: the new send can be answered only
            // once this thread takes messages again.
            second = std::thread([h] { SendMessage(h, kWorkerResult, 42, 0); });
            return 5;
        }
        if (m == kWorkerResult) {
            secondValue = w;
            PostQuitMessage(0);
            return 1;
        }
        return DefWindowProc(h, m, w, l);
    });
    BoxAnswer answer(IDOK, main.hwnd);
    std::thread first([&] { firstAnswer = SendMessage(main.hwnd, kWorkerStep, 0, 0); });
    // The loop has to run before the joins, since both workers block in sends that only this
    // thread can answer.
    EXPECT_EQ(RunMessageLoop(), 0);
    first.join();
    second.join();
    EXPECT_EQ(firstAnswer.load(), 5);
    EXPECT_EQ(boxResult, IDOK);
    EXPECT_EQ(secondValue, 42u);
    EXPECT_EQ(answer.shown.load(), 1);
    EXPECT_TRUE(answer.ownerWasDisabled.load());
    EXPECT_TRUE(IsWindowEnabled(main.hwnd));
}

TEST(Modal, AWorkersBoxDisablesTheWindowOfAnotherThreadUntilAnswered) {
    TopWindow main(Rect{0, 0, 640, 480});
    BoxAnswer answer(IDCANCEL, main.hwnd);
    std::atomic<intptr_t> result{0};
    Event done(true, false);
    std::thread worker([&] {
        result = DialogBox(Box(), main.hwnd, nullptr);
        // Set only after DialogBox has returned, so the wait below pumps for the whole life of the
        // box. A bare join in its place would leave the worker stuck as soon as it needed the
        // owner's thread.
        done.Set();
    });
    Waitable* objects[] = {&done};
    // The owner's thread keeps pumping, as a window thread does, and sees WM_ENABLE.
    EXPECT_EQ(WaitPumping(objects, 1, kInfinite), kWaitObject0);
    worker.join();
    EXPECT_EQ(result.load(), IDCANCEL);
    EXPECT_TRUE(answer.ownerWasDisabled.load());
    EXPECT_TRUE(IsWindowEnabled(main.hwnd));
}

TEST(Modal, DialogKeysAndTheCloseCommandEndTheDialog) {
    struct Case {
        const char* name;
        WPARAM key;
        bool alt;
        intptr_t expected;
    };
    const Case cases[] = {
        {"escape", VK_ESCAPE, false, IDCANCEL},
        {"enter", VK_RETURN, false, IDOK},
        {"alt+f4", VK_F4, true, IDCANCEL},
    };
    for (const Case& c : cases) {
        // The hook refers to the current case, so each pass installs a new one before its dialog
        // opens.
        SetModalHook([&](HWND box) { PostKeyPress(box, c.key, c.alt); });
        EXPECT_EQ(DialogBox(Box(), nullptr, nullptr), c.expected) << c.name;
    }
    // A pre-translation that consumes Escape keeps the dialog open.
    HWND shownBox = nullptr;
    SetModalHook([&](HWND box) {
        shownBox = box;
        // Escape is queued ahead of the click. If it got through, the dialog would end with
        // IDCANCEL before the click could give IDOK.
        PostKeyPress(box, VK_ESCAPE);
        PostClick(GetDlgItem(box, IDOK), Point{2, 2});
    });
    ModalOptions options;
    int escapes = 0;
    options.preTranslate = [&](Msg& msg) {
        // Only the key going down is matched, so one press counts once even if its release passes
        // through here too.
        bool escape = msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE;
        escapes += escape;
        return escape;
    };
    EXPECT_EQ(DialogBox(Box(), nullptr, nullptr, nullptr, 0, options), IDOK);
    EXPECT_EQ(escapes, 1);
    EXPECT_FALSE(IsWindow(shownBox));
    SetModalHook(nullptr);
}

TEST(Modal, EndDialogWhileTheDialogInitialisesEndsTheRunBeforeItShows) {
    // Should a modal run start anyway, the hook ends it with IDOK so that the test sees it.
    std::atomic<int> runs{0};
    SetModalHook([&](HWND box) {
        ++runs;
        PostMessage(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    bool everVisible = false;
    auto endAtOnce = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_INITDIALOG) {
            // No button has the id 7, so that result can only come from this call.
            EXPECT_TRUE(EndDialog(h, 7));
            return 1;
        }
        everVisible = everVisible || IsWindowVisible(h);
        return DefDialogProc(h, m, w, l);
    };
    DialogTemplate visible = Box();
    // With the style asked for, a box that stays hidden shows that the early end prevented it, not
    // that the template left it out.
    visible.style |= WS_VISIBLE;
    EXPECT_EQ(DialogBox(visible, nullptr, endAtOnce), 7);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(everVisible);

    // The next dialog runs as usual.
    EXPECT_EQ(DialogBox(visible, nullptr, nullptr), IDOK);
    EXPECT_EQ(runs, 1);
    SetModalHook(nullptr);
}

TEST(Modal, TestHooksAnswerBoxesByTheirButtons) {
    AnswerModalsWithClick(IDCANCEL);
    EXPECT_EQ(DialogBox(Box(), nullptr, nullptr), IDCANCEL);
    // This replaces the earlier answer without clearing it first.
    AnswerModalsWithClick(IDOK);
    EXPECT_EQ(DialogBox(Box(), nullptr, nullptr), IDOK);
    ClearModalAnswers();
}

TEST(Modal, EndsWhenTheWindowIsDestroyedAndLeavesAQuitForTheOuterLoop) {
    // Posted rather than sent, so the window is destroyed from inside the running modal loop. No
    // EndDialog gives a result, hence the -1.
    SetModalHook([](HWND box) { PostMessage(box, WM_APP, 0, 0); });
    auto destroyOnApp = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_APP) {
            DestroyWindow(h);
        }
        return DefDialogProc(h, m, w, l);
    };
    EXPECT_EQ(DialogBox(Box(), nullptr, destroyOnApp), -1);

    SetModalHook([](HWND) { PostQuitMessage(3); });
    EXPECT_EQ(DialogBox(Box(), nullptr, nullptr), -1);
    Msg msg;
    // The box ended because of the quit but must not swallow it: the message is still there for an
    // outer loop, with the exit code 3 in its wParam.
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    SetModalHook(nullptr);
}

}  // namespace
}  // namespace plat
