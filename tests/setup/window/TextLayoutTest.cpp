// The installer's pages and its agreement box painted off screen: each label's text stays inside
// its label and the window, and no two texts run into each other. The agreement line stands at
// fixed points laid out for the system's face, so it shows first when text is drawn too wide.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/LastError.h"
#include "platform/ui/ShellDialogs.h"
#include "setup/core/InstallFailure.h"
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

// An install failure: the reason first, then the file, whose path gives way in its middle where it
// is too long; every line stays inside the label and above the box's divider.
TEST(InstallerText, ANoticeKeepsItsReasonAndPathInsideTheBoxInPlaceOfTheAgreementLine) {
    constexpr int kDividerTop = 160;  // the top of the rule drawn across the box's picture
    std::wstring longPath = L"/home/player";
    while (longPath.size() < 4000)
        longPath += L"/folder";
    longPath += L"/Launcher.exe";
    const InstallFailure failures[] = {
        DescribeInstallFailure(L"/home/player/Games/Velmora/Launcher/WQWebviewWindow.so",
                               plat::kErrorAccessDenied),
        DescribeInstallFailure(longPath, plat::kErrorFilenameExcedRange),
    };
    for (const InstallFailure& failure : failures) {
        SCOPED_TRACE(failure.file.size());
        CWQMsgBox box(L"Attention", nullptr, failure.reason, failure.file);
        ASSERT_TRUE(box.Create());
        const std::vector<plat::DrawnText> drawn = PaintTexts(box.GetSafeHwnd());
        EXPECT_THAT(TextsOf(drawn), testing::Contains(L"Attention"));
        for (const std::wstring& text : kAgreementLine)
            EXPECT_THAT(TextsOf(drawn), testing::Not(testing::Contains(text)));
        const auto notice = std::find_if(drawn.begin(), drawn.end(), [&](const plat::DrawnText& text) {
            return text.text.rfind(failure.reason + L"\n", 0) == 0;
        });
        ASSERT_NE(notice, drawn.end());
        const std::wstring shown = notice->text.substr(failure.reason.size() + 1);
        if (failure.file.size() < 100) {
            EXPECT_EQ(shown, failure.file);
        } else {
            // The start and the file's own name stay.
            EXPECT_EQ(shown.substr(0, 12), L"/home/player");
            EXPECT_EQ(shown.substr(shown.size() - 13), L"/Launcher.exe");
            EXPECT_NE(shown.find(L"…"), std::wstring::npos);
        }
        EXPECT_LE(notice->ink.bottom, kDividerTop);
        EXPECT_THAT(TextLayoutFaults(drawn), IsEmpty());
    }
}

}  // namespace
}  // namespace velmora::test
