// The installer's boxes on a real X server (run under Xvfb): the agreement box and the notice of
// a folder it may not use, each shown over the installer window, appear on the screen itself (the
// root window) as they painted themselves off screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/ui/Controls.h"
#include "platform/ui/DisplayHost.h"
#include "setup/window/CWQDownloadDlg.h"
#include "tests/setup/support/SetupTestSupport.h"
#include "tests/support/Sandbox.h"
#include "tests/support/ShownAsPainted.h"
#include "tests/support/XScreen.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using Dlg = CWQDownloadDlg;

class SetupBoxesOnScreen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::StartDisplayHost()) << "no X display";
        // Away from the boxes' buttons, whose hover pictures would differ.
        MovePointer(0, 0);
    }
    void TearDown() override { plat::StopDisplayHost(); }

    TelemetryService telemetry;
};

void PressStart(plat::HWND main, bool agreed) {
    const plat::HWND check = plat::GetDlgItem(main, Dlg::kAgreementCheck);
    plat::SendMessage(check, plat::BM_SETCHECK, agreed ? plat::BST_CHECKED : plat::BST_UNCHECKED, 0);
    plat::PostMessage(main, plat::WM_COMMAND, plat::MAKEWPARAM(Dlg::kStartButton, plat::BN_CLICKED),
                      reinterpret_cast<plat::LPARAM>(plat::GetDlgItem(main, Dlg::kStartButton)));
}

TEST_F(SetupBoxesOnScreen, EachBoxShowsOnTheScreenAsItPaintedItself) {
    // The default folder leads through a link: a start is refused with a notice.
    const fs::path elsewhere = SandboxDir() / "elsewhere";
    fs::create_directories(elsewhere);
    struct Case {
        const char* name;
        bool folderRefused;
        bool agreed;
    };
    const Case cases[] = {{"agreement", false, false}, {"notice", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fs::path(std::getenv("HOME")) / "Velmora";
        fs::remove(folder);
        if (c.folderRefused) {
            fs::create_directory_symlink(elsewhere, folder);
        }
        Dlg dialog;
        const BoxOverWindow shown = ShowBoxOverWindow(
            [&] { dialog.DoModal(); }, [&](plat::HWND main) { PressStart(main, c.agreed); }, c.name);
        EXPECT_GE(shown.window, kMostPixels);
        EXPECT_GE(shown.box, kMostPixels);
        EXPECT_FALSE(fs::exists(elsewhere / "Launcher"));
    }
}

}  // namespace
}  // namespace velmora::test
