// The installer's pages and its agreement box painted off screen: each label's text stays inside
// its label and the window, and no two texts run into each other. The agreement line stands at
// fixed points laid out for the system's face, so it shows first when text is drawn too wide.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/ShellDialogs.h"
#include "setup/window/CWQDownloadDlg.h"
#include "setup/window/CWQMsgBox.h"
#include "tests/support/TextLayout.h"

namespace velmora::test {
namespace {

using testing::IsEmpty;
using testing::IsSupersetOf;

const std::vector<std::wstring> kAgreementLine = {L"I have read and agree to the", L"User Agreement ", L"and",
                                                  L"Privacy Policy."};

TEST(InstallerText, TheChoosePageKeepsEachTextApartAndInside) {
    CWQDownloadDlg dialog;
    ASSERT_TRUE(dialog.Create());
    // A user's usual folder rather than the test's long sandbox path.
    plat::SetFolderBrowserAnswer([](plat::HWND) { return std::optional<std::wstring>(L"/home/player"); });
    dialog.SelectInstallDir();
    plat::SetFolderBrowserAnswer(nullptr);
    const std::vector<plat::DrawnText> drawn = PaintTexts(dialog.GetSafeHwnd());
    EXPECT_THAT(TextsOf(drawn), IsSupersetOf(kAgreementLine));
    EXPECT_THAT(TextsOf(drawn), IsSupersetOf({L"Installation Path", L"Required Storage Space:10GB   ",
                                              L"/home/player/Velmora"}));
    EXPECT_THAT(TextLayoutFaults(drawn), IsEmpty());
}

TEST(InstallerText, TheInstallPageKeepsEachTextApartAndInside) {
    CWQDownloadDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.ShowPage(1);
    EXPECT_THAT(TextLayoutFaults(PaintTexts(dialog.GetSafeHwnd())), IsEmpty());
}

TEST(InstallerText, TheAgreementBoxKeepsEachTextApartAndInside) {
    CWQMsgBox box(L"", nullptr);
    ASSERT_TRUE(box.Create());
    const std::vector<plat::DrawnText> drawn = PaintTexts(box.GetSafeHwnd());
    EXPECT_THAT(TextsOf(drawn), IsSupersetOf(kAgreementLine));
    EXPECT_THAT(TextLayoutFaults(drawn), IsEmpty());
}

// An install failure names the file in full, however long its folder's path.
TEST(InstallerText, ANoticeKeepsItsTextInsideTheBoxInPlaceOfTheAgreementLine) {
    const std::wstring failure =
        L"Could not install /home/player/Games/Velmora/Launcher/WQWebviewWindow.so: access is denied";
    CWQMsgBox box(L"Attention", nullptr, failure);
    ASSERT_TRUE(box.Create());
    const std::vector<plat::DrawnText> drawn = PaintTexts(box.GetSafeHwnd());
    EXPECT_THAT(TextsOf(drawn), IsSupersetOf(std::vector<std::wstring>{L"Attention", failure}));
    for (const std::wstring& text : kAgreementLine)
        EXPECT_THAT(TextsOf(drawn), testing::Not(testing::Contains(text)));
    EXPECT_THAT(TextLayoutFaults(drawn), IsEmpty());
}

}  // namespace
}  // namespace velmora::test
