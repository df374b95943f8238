// The browser's start-up on a display with a module file that does not load: the launcher runs
// on, says why, and the page area stays the window's own.
#include <gtest/gtest.h>

#include <fstream>

#include "launcher/pages/CWQWebClient.h"
#include "launcher/pages/InitCef.h"
#include "platform/base/Text.h"
#include "platform/ui/BrowserBackend.h"
#include "platform/ui/DisplayHost.h"
#include "tests/launcher/pages/MainWindowRecorder.h"
#include "tests/support/Sandbox.h"

namespace {

TEST(InitCefModuleTest, AModuleThatDoesNotLoadIsLoggedAndThePageStaysEmpty) {
    std::ofstream("WebKitBrowser.bin") << "not a loadable module";
    InitCef();
    ASSERT_NE(plat::CurrentDisplayHost(), nullptr) << "no X display";
    // The module is looked at only once a page's window has been drawn.
    pages::test::MainWindowRecorder main;
    auto client = CWQWebClient::Create();
    client->SetRect(25, 180, 391, 225);
    client->OpenPage(L"http://127.0.0.1:9/banner.html", main.window.hwnd);

    const std::string expected = "InitCef: the browser did not start (";
    ASSERT_TRUE(plat::test::PumpUntilBrowser(
        [&] { return velmora::test::ReadWholeFile("Launch.log").find(expected) != std::string::npos; }));
    const std::string log = velmora::test::ReadWholeFile("Launch.log");
    EXPECT_NE(log.find("WebKitBrowser.bin"), std::string::npos) << log;
    EXPECT_EQ(log.find("no display or no"), std::string::npos) << log;
    plat::RunUntilIdle();
    const plat::Point inBanner{100 + 25 + 100, 100 + 180 + 60};
    EXPECT_EQ(plat::CurrentDisplayHost()->ScreenPixel(inBanner), plat::test::kRed);
}

}  // namespace
