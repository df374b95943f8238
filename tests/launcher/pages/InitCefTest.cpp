// The browser's start-up without a display: the launcher runs on with empty pages, and says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "launcher/pages/InitCef.h"
#include "platform/ui/BrowserBackend.h"
#include "tests/support/Sandbox.h"

namespace {

TEST(InitCefTest, WithoutADisplayTheFailureIsLoggedAndNoBrowserRuns) {
    unsetenv("DISPLAY");
    InitCef();
    EXPECT_EQ(plat::CurrentBrowserBackend(), nullptr);
    EXPECT_NE(velmora::test::ReadWholeFile("Launch.log")
                  .find("InitCef: the browser did not start (no WebKitBrowser.bin); the pages stay empty"),
              std::string::npos);
}

TEST(InitCefTest, AFolderWithoutTheBridgeModuleSaysThePagesHaveNoBridge) {
    unsetenv("DISPLAY");
    InitCef();
    EXPECT_NE(velmora::test::ReadWholeFile("Launch.log")
                  .find("WQWebviewWindow.so is missing: the pages have no bridge"),
              std::string::npos);
}

}  // namespace

namespace {

// The module is there, the display is not: the display's branch alone refuses the start.
TEST(InitCefTest, WithTheModuleButNoDisplayNoBrowserRuns) {
    unsetenv("DISPLAY");
    std::ofstream("WebKitBrowser.bin") << "a module of its own name";
    InitCef();
    EXPECT_EQ(plat::CurrentBrowserBackend(), nullptr);
    EXPECT_NE(velmora::test::ReadWholeFile("Launch.log")
                  .find("InitCef: the browser did not start (no display); the pages stay empty"),
              std::string::npos);
}

}  // namespace
