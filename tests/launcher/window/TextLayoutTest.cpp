// The main window in each run and the message box with each of its callers' texts, painted off
// screen: each label's text stays inside its label and the window, and no two texts run into each
// other. The labels are filled with the widest texts a run shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Procedure/ProcedureMessages.h"
#include "launcher/messagebox/WQMsgBox.h"
#include "platform/base/Text.h"
#include "tests/launcher/window/LauncherDlgFixture.h"
#include "tests/support/TextLayout.h"

namespace velmora::test {
namespace {

using testing::IsEmpty;
using testing::IsSupersetOf;

class LauncherText : public LauncherDlgTest {
protected:
    // Each call paints the window afresh, so the result describes the labels as they are at that
    // moment. An empty list means that no fault was found.
    std::vector<std::string> Faults() { return TextLayoutFaults(PaintTexts(hwnd)); }
    // Versions, speed and file counts as wide as they come.
    void FillCommonLabels() {
        SendText(WM_PROC_CUR_VERSION, "10.10.100");
        SendText(WM_PROC_NEW_VERSION, "10.10.101");
        // The speed travels twice, as the number 1047552 and as the text "1023.0K". The text is a
        // literal, so its pointer stays valid however late it is read.
        Send(WM_PROC_SPEED, 1023 * 1024, reinterpret_cast<plat::LPARAM>("1023.0K"));
    }
};

TEST_F(LauncherText, InstallingKeepsEachTextApartAndInside) {
    Open();
    Reach(MODE_INSTALL);
    FillCommonLabels();
    // The sizes go as text because they exceed 32 bits: 10737418240 is 10 times 2^30, and
    // 5368709120 is half of it, which gives the 50.00%(5.0GB/10.0GB) expected below.
    SendText(WM_PROC_INSTALL_TOTAL, nullptr, "10737418240");
    SendText(WM_PROC_INSTALL_BYTES, nullptr, "5368709120");
    Send(WM_PROC_FILE_BYTES, 524288, 1048576);
    // The timer message is sent by hand, so the test need not wait for the real timer to fire.
    Send(plat::WM_TIMER, kRemainingTimeTimer);
    // This shows that the labels really were filled before their layout is judged; a window
    // without texts would have no layout faults either.
    EXPECT_THAT(TextsOf(PaintTexts(hwnd)),
                IsSupersetOf({L"Downloading the game package…", L"50.00%(5.0GB/10.0GB)"}));
    EXPECT_THAT(Faults(), IsEmpty());
}

// One window goes through all three states in turn, so texts left over from an earlier state are
// part of what the later checks judge.
TEST_F(LauncherText, PatchingRepairingAndReadyKeepEachTextApartAndInside) {
    Open();
    Reach(MODE_PATCH);
    FillCommonLabels();
    SendText(WM_PROC_PATCH_TOTAL, nullptr, "10000");
    SendText(WM_PROC_PATCH_BYTES, nullptr, "9999");
    {
        SCOPED_TRACE("patch");
        EXPECT_THAT(Faults(), IsEmpty());
    }
    Send(WM_PROC_REPAIR_FILE_COUNT, 9999);
    Send(WM_PROC_REPAIR_FILE_STEP, 4, 9999);
    SendText(WM_PROC_REPAIR_FILE_NAME, "bin\\data\\a-rather-long-package-name-of-the-client.dat");
    {
        SCOPED_TRACE("repair");
        EXPECT_THAT(Faults(), IsEmpty());
    }
    // The repair state is left by this message alone; Reach is not called again, so the labels
    // keep whatever the earlier messages put there.
    Send(WM_PROC_PATCH_DONE);
    {
        SCOPED_TRACE("ready");
        EXPECT_THAT(Faults(), IsEmpty());
    }
}

TEST_F(LauncherText, TheMessageBoxKeepsEachCallersTextInside) {
    Open();
    const struct {
        const wchar_t* text;
        const wchar_t* title;
        int mode;
    } boxes[] = {
        {L"If update issues persist please try repairing the client. Note - the repair process may take some "
         L"time and we encourage you to wait patiently. If you are still unable to update the client, please "
         L"contact us via our official Facebook or Discord server.",
         L"Repair Client", 3},
        {L"We've detected that your computer lacks the required Microsoft Visual C++ components required to "
         L"run the game. Please click to confirm and install the required components to proceed!",
         L"Attention", 0},
        {L"\r\nDirectly exiting will interrupt the download of game resources", L"Tips", 2},
        {L"Client is running!\r\nClose client?", L"Attention", 0},
    };
    for (const auto& shown : boxes) {
        SCOPED_TRACE(plat::WideToUtf8(shown.title));
        // Each row gets its own box, owned by the main window. Text, title and mode are set before
        // Create, so the window is built with them.
        WQMsgBox box(hwnd);
        box.m_text = shown.text;
        box.m_title = shown.title;
        box.m_mode = shown.mode;
        ASSERT_TRUE(box.Create());
        const std::vector<plat::DrawnText> drawn = PaintTexts(box.GetSafeHwnd());
        // Finding the title among the drawn texts keeps a box that painted nothing from passing as
        // faultless.
        EXPECT_THAT(TextsOf(drawn), IsSupersetOf({std::wstring(shown.title)}));
        EXPECT_THAT(TextLayoutFaults(drawn), IsEmpty());
    }
}

}  // namespace
}  // namespace velmora::test
