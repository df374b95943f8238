// The uninstaller's three pages, its message box with each message it shows, and the About box,
// painted off screen: each label's text stays inside its label and the window, and no two texts
// run into each other.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/base/LastError.h"
#include "tests/support/TextLayout.h"
#include "uninstall/CAboutDlg.h"
#include "uninstall/CWQMsgDlg.h"
#include "uninstall/CWQUninstallDlg.h"
#include "uninstall/RunUninstall.h"
#include "uninstall/UninstallStrings.h"

namespace velmora::test {
namespace {

using testing::IsEmpty;
using testing::IsSupersetOf;

TEST(UninstallerText, EachPageKeepsEachTextApartAndInside) {
    for (plat::WPARAM page :
         {CWQUninstallDlg::kConfirmPage, CWQUninstallDlg::kProgressPage, CWQUninstallDlg::kFinishedPage}) {
        SCOPED_TRACE("page " + std::to_string(page));
        CWQUninstallDlg dialog;
        ASSERT_TRUE(dialog.Create());
        plat::SendMessage(dialog.GetSafeHwnd(), WM_UNINSTALL_PAGE, page, 0);
        EXPECT_THAT(TextLayoutFaults(PaintTexts(dialog.GetSafeHwnd())), IsEmpty());
    }
}

TEST(UninstallerText, TheMessageBoxKeepsEachMessageInside) {
    // The failures with their longest reason.
    const std::wstring texts[] = {
        LoadUninstallString(IDS_INSTALL_NOT_FOUND),
        LoadUninstallString(IDS_PROGRAM_RUNNING),
        LoadUninstallString(IDS_UNINSTALL_RUNNING),
        UninstallFailure(IDS_NO_UNINSTALL_LOCK, plat::kErrorAccessDenied),
        UninstallFailure(IDS_ENTRY_NOT_REMOVABLE, plat::kErrorAccessDenied),
        UninstallFailure(IDS_ENTRY_NOT_READABLE, plat::kErrorAccessDenied),
    };
    for (const std::wstring& text : texts) {
        CWQMsgDlg box(text, nullptr);
        ASSERT_TRUE(box.Create());
        const std::vector<plat::DrawnText> drawn = PaintTexts(box.GetSafeHwnd());
        EXPECT_THAT(TextsOf(drawn), IsSupersetOf({text}));
        EXPECT_THAT(TextLayoutFaults(drawn), IsEmpty());
    }
}

TEST(UninstallerText, TheAboutBoxKeepsEachTextApartAndInside) {
    CAboutDlg about(nullptr);
    ASSERT_TRUE(about.Create());
    const std::vector<plat::DrawnText> drawn = PaintTexts(about.GetSafeHwnd());
    EXPECT_THAT(TextsOf(drawn), IsSupersetOf({L"WQUninstall，1.0 版", L"Copyright (C) 2024", L"确定"}));
    EXPECT_THAT(TextLayoutFaults(drawn), IsEmpty());
}

}  // namespace
}  // namespace velmora::test
