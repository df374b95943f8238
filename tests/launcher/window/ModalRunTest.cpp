// The main window run as the launcher runs it, in its modal loop: what ends the run, what keeps it.
#include <fstream>

#include "Procedure/ProcedureMessages.h"
#include "platform/ui/Input.h"
#include "tests/launcher/window/LauncherDlgFixture.h"

namespace velmora::test {
namespace {

TEST_F(LauncherDlgTest, ASelfPatchRefusedAsTheWindowOpensEndsTheRun) {
    procedures.accept = false;
    RunModal();
    const std::optional<intptr_t> result = WaitForModalEnd();
    ASSERT_TRUE(result.has_value()) << "the window was hidden but its run goes on";
    EXPECT_EQ(*result, plat::IDCANCEL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Failed to check version update! Try again later!");
}

TEST_F(LauncherDlgTest, EscapeKeepsTheWindowEnterAndTheCloseCommandEndIt) {
    struct Row {
        const char* name;
        plat::WPARAM key;  // after an Escape
        bool alt;
        intptr_t result;
    };
    const Row rows[] = {
        {"enter", plat::VK_RETURN, false, plat::IDOK},
        {"alt+f4", plat::VK_F4, true, plat::IDCANCEL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        closings.clear();
        RunModal();
        ASSERT_NE(hwnd, nullptr);
        // Escape first: had it ended the run, the result would be its IDCANCEL.
        ASSERT_TRUE(plat::PostKeyPress(hwnd, plat::VK_ESCAPE));
        ASSERT_TRUE(plat::PostKeyPress(hwnd, row.key, row.alt));
        const std::optional<intptr_t> result = WaitForModalEnd();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, row.result);
        // Told while it still showed: a start from then on waits for this launcher to end.
        EXPECT_EQ(closings, std::vector<bool>{true});
        TearDown();
        SetUp();
    }
    // The close command of the system menu or the task bar.
    RunModal();
    ASSERT_TRUE(plat::PostKeyPress(hwnd, plat::VK_ESCAPE));
    ASSERT_TRUE(plat::PostMessage(hwnd, plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0));
    const std::optional<intptr_t> result = WaitForModalEnd();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, plat::IDCANCEL);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherDlgTest, ReadyAndTheCloseButtonsQuestionConfirmedEndsTheRun) {
    RunModal();
    ASSERT_NE(hwnd, nullptr);
    std::ofstream("../GameInfo.ini") << "[Version]\n";
    Send(WM_PROC_SELF_NO_NEED);
    Send(WM_PROC_PATCH_DONE);
    ASSERT_EQ(dialog->Mode(), MODE_READY);
    Answer({2, 1});
    Send(plat::WM_COMMAND, plat::MAKEWPARAM(CWQLauncherDlg::kCloseButton, 0));
    EXPECT_FALSE(WaitForModalEnd(200).has_value()) << "declined: the window stays";
    Send(plat::WM_COMMAND, plat::MAKEWPARAM(CWQLauncherDlg::kCloseButton, 0));
    const std::optional<intptr_t> result = WaitForModalEnd();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, plat::IDCANCEL);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(closings, std::vector<bool>{true}) << "the declined close told nothing";
}

}  // namespace
}  // namespace velmora::test
