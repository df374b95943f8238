// The agreement box: its shape and place, its texts, the answers of its buttons and of the system
// close, Escape ignored, and links that open their pages without ending it.
#include "setup/window/CWQMsgBox.h"

#include <gtest/gtest.h>

#include "platform/ui/Input.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Region.h"
#include "tests/setup/window/WindowTestSupport.h"

namespace velmora::test {
namespace {

using Box = CWQMsgBox;

// Runs a box with `message`; `act` runs on the box's thread once it shows.
intptr_t RunBox(const std::wstring& message, const std::function<void(plat::HWND)>& act) {
    // The hook is set first because Show does not return until the box has ended. It is cleared
    // afterwards so that a later modal loop cannot call `act`, whose captures belong to the
    // finished test.
    plat::SetModalHook(act);
    const intptr_t result = Box::Show(message, nullptr);
    plat::SetModalHook(nullptr);
    return result;
}

std::wstring LabelText(plat::HWND box, uint32_t id) {
    // A missing control gives a text that no expectation uses, so the comparison fails with a
    // readable value and cannot be mistaken for a label that is present but empty.
    const CWQSkinText* label = CWQSkinText::FromHandle(plat::GetDlgItem(box, id));
    return label != nullptr ? label->GetText() : L"<no label>";
}

TEST(CWQMsgBoxTest, AnEmptyMessageShowsTheAgreementLineAndBothButtons) {
    const intptr_t result = RunBox(L"", [](plat::HWND box) {
        EXPECT_EQ(LabelText(box, Box::kMessageLabel), L"");
        EXPECT_TRUE(CWQSkinText::FromHandle(plat::GetDlgItem(box, Box::kMessageLabel))->IsHCentred());
        EXPECT_EQ(LabelText(box, Box::kAgreeLabel), L"I have read and agree to the");
        EXPECT_EQ(LabelText(box, Box::kAgreementLink), L"User Agreement ");
        EXPECT_EQ(LabelText(box, Box::kAndLabel), L"and");
        EXPECT_EQ(LabelText(box, Box::kPrivacyLink), L"Privacy Policy.");
        for (uint32_t id : {Box::kOkButton, Box::kCancelButton}) {
            EXPECT_TRUE(plat::IsWindowVisible(plat::GetDlgItem(box, id)));
            EXPECT_EQ(plat::GetWindowRect(plat::GetDlgItem(box, id)).Width(), 147);
        }
        const plat::Rect rect = plat::GetWindowRect(box);
        EXPECT_EQ(rect.Width(), 509);
        EXPECT_EQ(rect.Height(), 264);
        // Half of the width 509 rounds down to 254, so the left edge has to be exactly 706 to
        // reach 960.
        EXPECT_EQ(rect.left + rect.Width() / 2, 1920 / 2);  // no owner: the middle of the screen
        plat::Region shape;
        ASSERT_TRUE(plat::GetWindowRegion(box, shape));
        EXPECT_FALSE(shape.Contains(0, 0));  // the white corners are holes
        EXPECT_TRUE(shape.Contains(254, 132));
        // Something in the callback has to end the box, or Show would not return; Cancel gives the
        // 2 checked below.
        ClickControl(plat::GetDlgItem(box, Box::kCancelButton));
    });
    EXPECT_EQ(result, 2);
}

TEST(CWQMsgBoxTest, EachWayOfEndingGivesItsResult) {
    struct Case {
        const char* name;
        std::function<void(plat::HWND)> act;
        intptr_t result;
    };
    const Case cases[] = {
        {"OK", [](plat::HWND box) { ClickControl(plat::GetDlgItem(box, Box::kOkButton)); }, 1},
        {"Alt+F4", [](plat::HWND box) { plat::PostKeyPress(box, plat::VK_F4, true); }, 2},
        {"Escape is ignored, then OK",
         [](plat::HWND box) {
             // Both inputs are posted and handled in turn, so a result of 1 means that the box was
             // still open after Escape.
             plat::PostKeyPress(box, plat::VK_ESCAPE);
             ClickControl(plat::GetDlgItem(box, Box::kOkButton));
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunBox(L"", c.act), c.result);
    }
}

TEST(CWQMsgBoxTest, AMessageIsShownAndALinkKeepsTheBoxOpen) {
    UrlRecorder urls;
    const intptr_t result = RunBox(L"Please agree", [](plat::HWND box) {
        EXPECT_EQ(LabelText(box, Box::kMessageLabel), L"Please agree");
        ClickControl(plat::GetDlgItem(box, Box::kAndLabel));  // no link: nothing
        ClickControl(plat::GetDlgItem(box, Box::kAgreementLink));
        ClickControl(plat::GetDlgItem(box, Box::kOkButton));
    });
    // OK was clicked after the link, so its result shows that the link left the box open.
    EXPECT_EQ(result, 1);
    // The whole list is compared, so a URL recorded from the "and" label would show up as an extra
    // entry.
    EXPECT_EQ(
        urls.WaitForUrls(1),
        (std::vector<std::string>{"https://www.norvane.example/legaldoc/9283746501928/en/agreement.html"}));
}

}  // namespace
}  // namespace velmora::test
