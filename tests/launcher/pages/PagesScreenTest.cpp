// The launcher's pages for real (run under Xvfb): the browser started as the launcher starts it,
// with the bridge module in the launcher folder, a page served by the loopback server, the page
// client showing it at the banner's rectangle, and the bridge's messages reaching the main window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "launcher/pages/CWQWebClient.h"
#include "launcher/pages/InitCef.h"
#include "platform/base/Text.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Paint.h"
#include "tests/fixtures/server/LoopbackServer.h"
#include "tests/launcher/pages/MainWindowRecorder.h"
#include "tests/support/Sandbox.h"

namespace {

using pages::test::MainWindowRecorder;
using plat::HWND;
using plat::Point;
using plat::test::kBlue;
using plat::test::kGreen;
using plat::test::kRed;
using velmora::test::SandboxDir;
using velmora::test::WriteSandboxFile;

class PagesScreenTest : public testing::Test {
protected:
    void SetUp() override {
        // The launcher folder is the current folder: the bridge module lies in it.
        std::filesystem::copy_file(VELMORA_WEBVIEW_MODULE,
                                   std::filesystem::current_path() / "WQWebviewWindow.so");
        std::filesystem::copy_file(VELMORA_BROWSER_MODULE,
                                   std::filesystem::current_path() / kBrowserModuleName);
        WriteSandboxFile("site/slow.html",
                         "<!DOCTYPE html><html><body style=\"margin:0;background:#00ff00\">"
                         "<script>wqActv_commit('parsed');</script>"
                         "<img src=\"slow.png\" style=\"visibility:hidden\"></body></html>");
        WriteSandboxFile("site/slow.png", "not really a picture");
        WriteSandboxFile(
            "site/banner.html",
            "<!DOCTYPE html><html><body style=\"margin:0;background:#00ff00\">"
            "<button id=\"go\" style=\"position:absolute;left:0;top:0;width:391px;height:120px;"
            "background:#0000ff;border:0\" onclick=\"gotoUrl(location.origin + '/store'); "
            "location.href = 'second.html';\"></button>"
            "<iframe src=\"frame.html\" style=\"position:absolute;left:0;top:130px;width:100px;height:50px;"
            "border:0\"></iframe>"
            "<script>window.addEventListener('load', () => {"
            "  wqActv_commit(String(onClose()));"
            "  if (typeof hideCloseBtn === 'undefined') hideCloseBtns();"
            "});</script></body></html>");
        WriteSandboxFile("site/frame.html",
                         "<!DOCTYPE html><html><body><script>"
                         "onLoginSuccess({frame: window !== window.parent, own: typeof gotoUrl});"
                         "</script></body></html>");
        WriteSandboxFile("site/second.html",
                         "<!DOCTYPE html><html><body style=\"background:#00ff00\">"
                         "<script>wqActv_commit('second');</script></body></html>");
        server = std::make_unique<velmora::test::LoopbackServer>(SandboxDir() / "site");
        ASSERT_NE(server->Start(), 0);
        InitCef();
        ASSERT_NE(plat::CurrentDisplayHost(), nullptr) << "no X display";
        main = std::make_unique<MainWindowRecorder>();  // after the start-up, as the launcher makes it
    }

    // The banner page as the main window opens it: (25, 180), 391 × 225.
    std::shared_ptr<CWQWebClient> OpenBanner(const std::string& path) {
        auto client = CWQWebClient::Create();
        client->SetRect(25, 180, 391, 225);
        client->OpenPage(plat::Utf8ToWide(server->Url(path)), main->window.hwnd);
        return client;
    }
    plat::COLORREF Pixel(Point screen) { return plat::CurrentDisplayHost()->ScreenPixel(screen); }

    std::unique_ptr<velmora::test::LoopbackServer> server;
    std::unique_ptr<MainWindowRecorder> main;
    // A point inside the banner's rectangle, on screen.
    const Point inBanner{100 + 25 + 100, 100 + 180 + 60};
};

TEST_F(PagesScreenTest, ThePageStaysHiddenUntilItsLoadEndsAndAsksAsTheLauncher) {
    velmora::test::FaultRule stall;
    stall.stallAfterBytes = 0;
    server->SetRule("/slow.png", stall);
    auto client = OpenBanner("/slow.html");

    ASSERT_TRUE(server->WaitUntilStalled(std::chrono::seconds(20)));
    // The document is in the view (its script has run), yet the page area shows the window.
    ASSERT_TRUE(plat::test::PumpUntilBrowser([&] { return main->Got({"wqActv_commit", "parsed"}); }));
    ASSERT_TRUE(plat::test::PumpUntilBrowser([&] { return Pixel(inBanner) == kRed; }));
    plat::RunUntilIdle();
    EXPECT_EQ(Pixel(inBanner), kRed) << "the document is there, but its load has not ended";

    server->ReleaseStalls();
    ASSERT_TRUE(plat::test::PumpUntilBrowser([&] { return Pixel(inBanner) == kGreen; }));
    EXPECT_EQ(Pixel(Point{100 + 25, 100 + 180}), kGreen);
    EXPECT_EQ(Pixel(Point{100 + 25 + 390, 100 + 180 + 224}), kGreen);
    EXPECT_EQ(Pixel(Point{100 + 23, 100 + 178}), kRed);
    EXPECT_EQ(Pixel(Point{100 + 25 + 393, 100 + 180 + 227}), kRed);

    auto requests = server->Requests();
    ASSERT_GE(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.Header("User-Agent"), "launcher") << request.path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::current_path() / "cache"));
}

TEST_F(PagesScreenTest, TheBridgeCarriesThePagesCallsToTheMainWindow) {
    auto client = OpenBanner("/banner.html");
    ASSERT_TRUE(plat::test::PumpUntilBrowser([&] { return Pixel(inBanner) == kBlue; }));

    // Calls made as the page and its frame load: each returns undefined; the frame has its own set.
    ASSERT_TRUE(plat::test::PumpUntilBrowser([&] {
        return main->Got({"onClose", ""}) && main->Got({"wqActv_commit", "undefined"}) &&
               main->Got({"hideCloseBtn", ""}) &&
               main->Got({"onLoginSuccess", "{\"frame\":true,\"own\":\"function\"}"});
    }));

    // A press on the page's button, and the page that it leads to gets the functions again.
    std::string click = "xdotool mousemove --sync " + std::to_string(inBanner.x) + " " +
                        std::to_string(inBanner.y) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    ASSERT_TRUE(plat::test::PumpUntilBrowser([&] { return main->Got({"wqActv_commit", "second"}); }));
    EXPECT_TRUE(main->Got({"gotoUrl", server->Url("/store")}));
}

}  // namespace
