// Pages in real WebKit views on an X server (run under Xvfb): a page appears at its rectangle
// only once the layer shows it, whatever its parent does meanwhile; what its web process says
// reaches the page's own thread; a page that closes itself leaves the program running.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/base/Sync.h"
#include "platform/ui/BrowserHost.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Paint.h"
#include "tests/platform/ui/BrowserTestSupport.h"
#include "tests/platform/ui/UiTestWindows.h"
#include "tests/support/Sandbox.h"

namespace plat {
namespace {

using Kind = PageEvent::Kind;
using test::kGreen;
using test::kRed;
using test::TopWindow;

class WebKitBrowserTest : public testing::Test {
protected:
    void SetUp() override {
        BrowserSettings settings;
        settings.userAgent = "launcher";
        settings.cacheFolder = (velmora::test::SandboxDir() / "cache").string();
        settings.extensionFolder = VELMORA_TEST_EXTENSION_DIR;
        settings.moduleFile = VELMORA_BROWSER_MODULE;
        ASSERT_TRUE(StartBrowserHost(settings)) << "no X display";
        pageUrl =
            "file://" + velmora::test::WriteSandboxFile(
                            "page.html",
                            "<!DOCTYPE html><html><body style=\"margin:0;background:#00ff00\">"
                            "<script>if (location.hash == '#close') setTimeout(() => window.close(), 0);"
                            "</script></body></html>")
                            .string();
    }

    bool SawPopup(Kind kind) const {
        for (const auto& e : events) {
            if (e.kind == kind && e.popup) {
                return true;
            }
        }
        return false;
    }

    HWND Open(HWND parent, const Rect& rect, const std::string& url) {
        return OpenPage(parent, rect, url, [this](HWND page, const PageEvent& event) {
            events.push_back(event);
            threads.push_back(CurrentThreadId());
            (void)page;
        });
    }
    bool Saw(Kind kind) const {
        for (const auto& e : events) {
            if (e.kind == kind) {
                return true;
            }
        }
        return false;
    }
    COLORREF Pixel(Point screen) { return CurrentDisplayHost()->ScreenPixel(screen); }

    std::string pageUrl;
    std::vector<PageEvent> events;
    std::vector<uint32_t> threads;
};

TEST_F(WebKitBrowserTest, APageShowsAtItsRectangleOnlyWhenTheLayerShowsIt) {
    TopWindow top(Rect{100, 100, 900, 700}, test::PaintRedProc);
    HWND page = Open(top.hwnd, Rect{50, 60, 250, 210}, pageUrl);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Saw(Kind::LoadEnd) && Saw(Kind::Message); }));
    EXPECT_EQ(events.front().kind, Kind::Created);

    // The web process's message arrived on this thread, with its text.
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(threads[i], CurrentThreadId());
        if (events[i].kind == Kind::Message) {
            EXPECT_EQ(events[i].name, "documentLoaded");
            EXPECT_EQ(events[i].text, pageUrl);
        }
    }

    const Point inside{100 + 60, 100 + 70};
    const Point corner{100 + 50, 100 + 60};
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Pixel(inside) == kRed; }));

    // What a modal box and the user do to the main window leaves the page hidden.
    EnableWindow(top.hwnd, false);
    EnableWindow(top.hwnd, true);
    ShowWindow(top.hwnd, SW_HIDE);
    ShowWindow(top.hwnd, SW_SHOW);
    InvalidateRect(top.hwnd, nullptr);
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Pixel(inside) == kRed; }));
    EXPECT_EQ(Pixel(corner), kRed);

    ShowWindow(page, SW_SHOW);
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Pixel(inside) == kGreen; }));
    EXPECT_EQ(Pixel(corner), kGreen);
    EXPECT_EQ(Pixel(Point{100 + 249, 100 + 209}), kGreen);
    EXPECT_EQ(Pixel(Point{100 + 48, 100 + 58}), kRed);
    EXPECT_EQ(Pixel(Point{100 + 252, 100 + 212}), kRed);

    MoveWindow(page, Rect{300, 60, 500, 210});
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Pixel(Point{100 + 310, 100 + 70}) == kGreen; }));
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Pixel(inside) == kRed; }));

    ShowWindow(page, SW_HIDE);
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Pixel(Point{100 + 310, 100 + 70}) == kRed; }));
}

TEST_F(WebKitBrowserTest, APageOpenedBeforeItsParentIsShownWaitsForTheShow) {
    WindowSpec spec;
    spec.className = "NeverShownYet";
    spec.rect = Rect{100, 100, 900, 700};
    HWND top = CreateWindow(spec, test::PaintRedProc);
    HWND page = Open(top, Rect{50, 60, 250, 210}, pageUrl);
    ShowWindow(page, SW_SHOW);
    Pixel(Point{0, 0});  // a round trip through the browser's thread: the page's request is in
    RunUntilIdle();
    EXPECT_TRUE(events.empty()) << "no view before the parent shows";

    ShowWindow(top, SW_SHOW);
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Saw(Kind::LoadEnd); }));
    EXPECT_EQ(events.front().kind, Kind::Created);
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Pixel(Point{100 + 60, 100 + 70}) == kGreen; }));
    DestroyWindow(top);
}

TEST_F(WebKitBrowserTest, APageThatClosesItselfLeavesTheProgramRunning) {
    TopWindow top(Rect{100, 100, 900, 700}, test::PaintRedProc);
    HWND page = Open(top.hwnd, Rect{50, 60, 250, 210}, pageUrl + "#close");
    ShowWindow(page, SW_SHOW);
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Saw(Kind::Closed); }));
    EXPECT_FALSE(IsWindow(page));
    EXPECT_TRUE(IsWindow(top.hwnd));

    // The display host and the browser still serve: a new page opens and shows.
    HWND next = Open(top.hwnd, Rect{300, 60, 500, 210}, pageUrl);
    ShowWindow(next, SW_SHOW);
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Pixel(Point{100 + 310, 100 + 70}) == kGreen; }));
    EXPECT_EQ(Pixel(Point{100 + 60, 100 + 70}), kRed);
}

TEST_F(WebKitBrowserTest, APopUpReportsAsThePagesPopUpAndItsCloseLeavesThePage) {
    std::string popup =
        "file://" + velmora::test::WriteSandboxFile(
                        "popup.html",
                        "<!DOCTYPE html><html><body style=\"background:#0000ff\"><script>"
                        "window.addEventListener('load', () => setTimeout(() => window.close(), 0));"
                        "</script></body></html>")
                        .string();
    std::string opener =
        "file://" + velmora::test::WriteSandboxFile(
                        "opener.html",
                        "<!DOCTYPE html><html><body style=\"margin:0;background:#00ff00\">"
                        "<button style=\"width:100%;height:150px;background:#00ff00;border:0\" "
                        "onclick=\"window.open('popup.html', '_blank', 'width=300,height=200')\"></button>"
                        "</body></html>")
                        .string();
    TopWindow top(Rect{100, 100, 900, 700}, test::PaintRedProc);
    HWND page = Open(top.hwnd, Rect{50, 60, 250, 210}, opener);
    ShowWindow(page, SW_SHOW);
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Pixel(Point{100 + 60, 100 + 70}) == kGreen; }));

    // A click is a user's gesture: the page may open its pop-up.
    ASSERT_EQ(std::system("xdotool mousemove --sync 200 200 click 1"), 0);
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return SawPopup(Kind::Closed); }));
    EXPECT_TRUE(SawPopup(Kind::LoadEnd));
    bool popupSpoke = false;
    for (const auto& e : events) {
        popupSpoke = popupSpoke || (e.kind == Kind::Message && e.popup && e.text == popup);
    }
    EXPECT_TRUE(popupSpoke);
    EXPECT_EQ(events.back().kind, Kind::Closed);
    EXPECT_TRUE(IsWindow(page)) << "the page outlives its pop-up";
    EXPECT_TRUE(test::PumpUntilBrowser([&] { return Pixel(Point{100 + 60, 100 + 70}) == kGreen; }));
}

}  // namespace
}  // namespace plat
