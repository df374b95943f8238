// The uninstaller's boxes on a real X server (run under Xvfb): each box, shown over the main
// window, appears on the screen itself (the root window) as it painted itself off screen.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/DisplayHost.h"
#include "tests/support/ShownAsPainted.h"
#include "tests/support/XScreen.h"
#include "uninstall/CWQUninstallDlg.h"
#include "uninstall/RunUninstall.h"

namespace {

using namespace plat;

class UninstallBoxesOnScreen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartDisplayHost()) << "no X display";
        // Away from the boxes' buttons, whose hover pictures would differ.
        velmora::test::MovePointer(0, 0);
    }
    void TearDown() override { StopDisplayHost(); }
};

TEST_F(UninstallBoxesOnScreen, EachBoxShowsOnTheScreenAsItPaintedItself) {
    struct Case {
        const char* name;
        std::function<void(HWND main)> open;
    };
    const Case cases[] = {
        // No installation is recorded: the removal worker refuses in its own box.
        {"not-found", [](HWND main) { PostMessage(main, WM_UNINSTALL_START, 1, 1); }},
        {"about", [](HWND main) { PostMessage(main, WM_SYSCOMMAND, CWQUninstallDlg::kAboutCommand, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWQUninstallDlg dialog;
        const velmora::test::BoxOverWindow shown =
            velmora::test::ShowBoxOverWindow([&] { dialog.DoModal(); }, c.open, c.name);
        if (const auto worker = dialog.GetWorker()) {
            worker->Wait();
        }
        EXPECT_GE(shown.window, velmora::test::kMostPixels);
        EXPECT_GE(shown.box, velmora::test::kMostPixels);
    }
}

}  // namespace
