// The launcher's box on a real X server (run under Xvfb): the close question in both of its
// forms, shown over the main window, appears on the screen itself (the root window) as the box
// painted itself off screen.
#include <gtest/gtest.h>

#include "platform/ui/DisplayHost.h"
#include "tests/launcher/window/LauncherDlgFixture.h"
#include "tests/support/ShownAsPainted.h"
#include "tests/support/XScreen.h"

namespace velmora::test {
namespace {

class LauncherBoxesOnScreen : public LauncherDlgTest {
protected:
    void SetUp() override {
        LauncherDlgTest::SetUp();
        ASSERT_TRUE(plat::StartDisplayHost()) << "no X display";
        // Away from the box's buttons, whose hover pictures would differ.
        MovePointer(0, 0);
    }
    void TearDown() override {
        LauncherDlgTest::TearDown();
        plat::StopDisplayHost();
    }
};

TEST_F(LauncherBoxesOnScreen, EachFormOfTheBoxShowsOnTheScreenAsItPaintedItself) {
    struct Case {
        const char* name;
        bool ready;  // Confirm and Cancel when ready to start the game, else Minimize and Exit
    };
    for (const Case& c : {Case{"close-while-updating", false}, Case{"close-when-ready", true}}) {
        SCOPED_TRACE(c.name);
        const BoxOverWindow shown =
            ShowBoxOverWindow([&] { RunModalHere(); },
                              [&](plat::HWND main) {
                                  hwnd = main;
                                  if (c.ready) {
                                      Reach(MODE_READY);
                                  }
                                  plat::PostMessage(main, plat::WM_COMMAND, CWQLauncherDlg::kCloseButton, 0);
                              },
                              c.name);
        EXPECT_GE(shown.window, kMostPixels);
        EXPECT_GE(shown.box, kMostPixels);
    }
}

}  // namespace
}  // namespace velmora::test
