// The skinned message box, answered by injected input from a modal hook, on the window's thread
// and on a worker, with its pictures and texts probed on the box's image.
#include "launcher/messagebox/WQMsgBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/ui/Input.h"
#include "platform/ui/Modal.h"
#include "tests/skin/ControlsTestSupport.h"

namespace velmora::test {
namespace {

using plat::HWND;

// Answers the message box with injected input and checks its result, its visible buttons and the
// pixels it draws. ModalHook installs a callback that gets the box's window while the show call is
// still running; the callback looks at the box and posts a click, key or command to it.
// PaintedImage copies the box's picture for the probes, and Seen carries what a hook observed back
// to the test, which checks it after the show call has returned. One test uses no hook and answers
// from a second thread that finds the box by its class.
constexpr plat::Point kButtonCentre{73, 22};

// Installs a modal hook for the life of the object.
class ModalHook {
public:
    explicit ModalHook(std::function<void(HWND)> hook) { plat::SetModalHook(std::move(hook)); }
    // The hook is cleared rather than set back to an earlier one, so two of these must not
    // overlap. Being a destructor, it also runs when an ASSERT leaves the test early.
    ~ModalHook() { plat::SetModalHook(nullptr); }
};

// Paints the box now (the hook runs before its first paint) and returns its image.
plat::Image PaintedImage(HWND box, const std::string& previewName) {
    ExportPreview(box, previewName);
    plat::UpdateWindow(box);
    for (HWND child : plat::GetChildren(box)) {
        plat::UpdateWindow(child);
    }
    // The clone can still be read after the box has closed, which the title and message test
    // relies on.
    return plat::WindowImage(box).Clone();
}

// Pixels darker than dark grey inside the rectangle: the black text of a label.
int InkIn(const plat::Image& image, const plat::Rect& rect) {
    int ink = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const plat::COLORREF c = image.GetPixel(x, y);
            // All three channels must be dark, so a strongly coloured pixel such as (0, 0, 120) is
            // not counted as ink.
            if (plat::GetRValue(c) < 70 && plat::GetGValue(c) < 70 && plat::GetBValue(c) < 70) {
                ++ink;
            }
        }
    }
    return ink;
}

struct Seen {
    bool ownerEnabled = true;
    std::vector<uint32_t> visible;
    bool buttonsMatchTheirPictures = true;
};

// What a hook observes of the box, then the click on `button`.
void LookAndClick(HWND box, HWND owner, uint32_t button, Seen& seen, const std::string& preview) {
    // This is false without an owner too; the test that reads it passes a real owner window.
    seen.ownerEnabled = owner != nullptr && plat::IsWindowEnabled(owner);
    const plat::Image image = PaintedImage(box, preview);
    struct Skin {
        uint32_t id;
        uint16_t normal;
    };
    // The ids are collected in this order, so the expected lists in the test must be in the same
    // order.
    for (const Skin& skin : {Skin{1005, 137}, Skin{1006, 134}, Skin{1032, 199}, Skin{1033, 196}}) {
        HWND control = plat::GetDlgItem(box, skin.id);
        if (control == nullptr || !plat::HasVisibleStyle(control)) {
            continue;
        }
        seen.visible.push_back(skin.id);
        const plat::Rect place = plat::GetWindowRect(control);
        const plat::Rect boxRect = plat::GetWindowRect(box);
        const plat::Image picture = plat::Image::LoadResource(skin.normal);
        // The `&=` keeps an earlier mismatch: one wrong button leaves the flag false, whatever the
        // later ones show.
        seen.buttonsMatchTheirPictures &= place.Width() == 147 && place.Height() == 44;
        // Window rectangles share one coordinate system while the image starts at the box's own
        // corner, so the box's position is taken off. With a box at left 400 and a button at left
        // 665, the probe reads x = 265 + 73 = 338.
        seen.buttonsMatchTheirPictures &=
            image.GetPixel(place.left - boxRect.left + 73, place.top - boxRect.top + 22) ==
            picture.GetPixel(73, 22);
    }
    plat::PostClick(plat::GetDlgItem(box, button), kButtonCentre);
}

TEST(WQMsgBoxTest, EachModeShowsItsButtonsAndReturnsTheClickedOne) {
    struct Case {
        int mode;
        uint32_t button;
        int result;
        std::vector<uint32_t> visible;
    };
    // Modes 0 and 3 show the same pair and give 1 and 2; mode 2 shows the other pair and gives 3
    // and 4.
    const Case cases[] = {
        {0, 1005, 1, {1005, 1006}}, {0, 1006, 2, {1005, 1006}}, {3, 1005, 1, {1005, 1006}},
        {3, 1006, 2, {1005, 1006}}, {2, 1032, 3, {1032, 1033}}, {2, 1033, 4, {1032, 1033}},
    };
    ParentWindow owner(plat::Rect{0, 0, 1280, 720});
    for (const Case& c : cases) {
        for (bool onWorker : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " button " << c.button
                                            << (onWorker ? " from a worker" : " from the window thread"));
            Seen seen;
            const std::string preview = "msgbox-mode" + std::to_string(c.mode);
            ModalHook hook([&](HWND box) { LookAndClick(box, owner.hwnd, c.button, seen, preview); });
            int result = 0;
            if (onWorker) {
                std::atomic<bool> done{false};
                std::thread worker([&] {
                    result = ShowMsgBoxMode(L"The client is running.\r\nClose it?", L"Attention", owner.hwnd,
                                            c.mode);
                    done = true;
                });
                // The owner's thread keeps serving the worker's sends (enabling the owner).
                PumpUntil([&] { return done.load(); });
                // The worker writes `result`, so it must be joined before the checks below read
                // it.
                worker.join();
            } else {
                result =
                    ShowMsgBoxMode(L"The client is running.\r\nClose it?", L"Attention", owner.hwnd, c.mode);
            }
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(seen.visible, c.visible);
            EXPECT_TRUE(seen.buttonsMatchTheirPictures);
            EXPECT_FALSE(seen.ownerEnabled);
            EXPECT_TRUE(plat::IsWindowEnabled(owner.hwnd));
            EXPECT_EQ(plat::FindWindow("WQMsgBox", L""), nullptr);
        }
    }
}

TEST(WQMsgBoxTest, EscapeIsIgnoredAndAltF4GivesCancel) {
    struct Case {
        const char* name;
        int mode;
        bool altF4;
        uint32_t thenClick;
        int result;
    };
    // Escape is posted first in each case. If it ended the box as a cancel, the first two cases
    // would give 2 instead of the 1 and 4 of the button clicked next. The last case expects 2
    // although mode 2 shows no button with that result.
    const Case cases[] = {
        {"Escape, then Confirm", 0, false, 1005, 1},
        {"Escape, then Exit", 2, false, 1033, 4},
        {"Alt+F4 with Cancel shown", 0, true, 0, 2},
        {"Alt+F4 with no Cancel", 2, true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalHook hook([&](HWND box) {
            plat::PostKeyPress(box, plat::VK_ESCAPE);
            if (c.altF4) {
                plat::PostKeyPress(box, plat::VK_F4, true);
            } else {
                plat::PostClick(plat::GetDlgItem(box, c.thenClick), kButtonCentre);
            }
        });
        EXPECT_EQ(ShowMsgBoxMode(L"Are you sure?", L"Tips", nullptr, c.mode), c.result);
    }
}

TEST(WQMsgBoxTest, TitleAndMessageAreDrawnOnlyWhenGiven) {
    struct Case {
        const char* name;
        std::wstring title;
        std::wstring text;
        bool titleInk;
        bool firstLineInk;
        bool secondLineInk;
    };
    const Case cases[] = {
        {"both", L"Attention", L"Insufficient storage space!", true, true, false},
        {"empty title and message", L"", L"", false, false, false},
        {"message after a line break", L"Tips", L"\r\nAre you sure to exit?", true, false, true},
    };
    // Label places in the box: title 140,30 230 × 30; text 44,60 421 × 100 (lines of about 26 pixels).
    const plat::Rect title{140, 30, 370, 60};
    // The text starts at y 60 and a line is about 26 high, so the second line starts near 86. The
    // bands 62 to 80 and 88 to 106 stay within one line each, which keeps the ink of one out of
    // the count of the other.
    const plat::Rect firstLine{44, 62, 465, 80};
    const plat::Rect secondLine{44, 88, 465, 106};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Image image;
        ModalHook hook([&](HWND box) {
            image = PaintedImage(box, std::string("msgbox-") + c.name);
            plat::PostMessage(box, plat::WM_COMMAND, 1006, 0);
        });
        EXPECT_EQ(ShowMsgBox(c.text, c.title, nullptr), 2);
        ASSERT_FALSE(image.IsNull());
        // More than 20 dark pixels count as text, so a few stray ones do not. Comparing with the
        // flag checks missing text as well as drawn text.
        EXPECT_EQ(InkIn(image, title) > 20, c.titleInk);
        EXPECT_EQ(InkIn(image, firstLine) > 20, c.firstLineInk);
        EXPECT_EQ(InkIn(image, secondLine) > 20, c.secondLineInk);
    }
}

TEST(WQMsgBoxTest, ABoxAnsweredByItsCommandFromAnotherThread) {
    // The procedure runner's way: find the box by its class and send it a button's command.
    std::atomic<bool> stop{false};
    std::thread answerer([&] {
        while (!stop) {
            // The box may not exist yet when this thread starts, so the search is repeated until
            // it is found or `stop` is set.
            if (HWND box = plat::FindWindow("WQMsgBox", L"")) {
                EXPECT_EQ(plat::GetWindowText(box), L"Attention");
                plat::SendMessage(box, plat::WM_COMMAND, 1005, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    EXPECT_EQ(ShowMsgBox(L"Client is running!\r\nClose client?", L"Attention", nullptr), 1);
    stop = true;
    answerer.join();
}

TEST(WQMsgBoxTest, OpeningManyBoxesKeepsNoDrawingObjects) {
    ModalHook hook([](HWND box) {
        plat::UpdateWindow(box);
        plat::PostMessage(box, plat::WM_COMMAND, 1006, 0);
    });
    // The first box is opened before the count is taken, so objects that are created once and then
    // kept are not mistaken for growth.
    EXPECT_EQ(ShowMsgBox(L"warm-up", L"Tips", nullptr), 2);
    const size_t before = plat::LiveDrawingObjects();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ShowMsgBox(L"Again?", L"Tips", nullptr), 2);
    }
    EXPECT_EQ(plat::LiveDrawingObjects(), before);
}

}  // namespace
}  // namespace velmora::test
