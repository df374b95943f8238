// The page client on the fake browser backend: the page opens hidden at its rectangle, shows when
// a load ends, and the page's messages reach the main window as WM_WEBVIEW_MESSAGE with two heap
// texts that the receiver owns.
#include <gtest/gtest.h>

#include "launcher/pages/CWQWebClient.h"
#include "platform/base/Clock.h"
#include "platform/ui/FakeBrowserBackend.h"
#include "tests/launcher/pages/MainWindowRecorder.h"
#include "tests/support/Sandbox.h"

namespace {

using pages::test::MainWindowRecorder;
using plat::FakeBrowserBackend;
using plat::HWND;

// Runs the page client on a fake browser backend, with a recorder in the place of the main window.
// The fixture installs the fake and keeps a plain pointer to it, OpenBanner opens a page, and
// OnlyPage takes the page's window from the backend's first call. The tests then feed the backend
// page messages, load ends and closes, call RunUntilIdle to let the queued work run, and look at
// the page's placement or at what the recorder received. One page is opened per test at the most.
class CWQWebClientTest : public testing::Test {
protected:
    void SetUp() override {
        auto fake = std::make_unique<FakeBrowserBackend>();
        // The pointer is taken before the move, which leaves `fake` empty. The installed backend
        // is owned elsewhere from then on, so the pointer must not be used after TearDown.
        backend = fake.get();
        plat::InstallBrowserBackend(std::move(fake));
    }
    void TearDown() override { plat::InstallBrowserBackend(nullptr); }

    // The banner page, as the main window opens it.
    std::shared_ptr<CWQWebClient> OpenBanner(HWND parent,
                                             const std::wstring& url = L"http://127.0.0.1/banner.html") {
        std::shared_ptr<CWQWebClient> client = CWQWebClient::Create();
        client->SetRect(25, 180, 391, 225);
        client->OpenPage(url, parent);
        return client;
    }
    HWND OnlyPage() const {
        auto calls = backend->Calls();
        return calls.empty() ? nullptr : calls.front().page;
    }

    FakeBrowserBackend* backend = nullptr;
    MainWindowRecorder main;
};

TEST_F(CWQWebClientTest, ThePageOpensHiddenAtItsRectangleAndShowsWhenALoadEnds) {
    auto client = OpenBanner(main.window.hwnd, L"http://127.0.0.1/activité/banner.html?lan=en");
    HWND page = OnlyPage();
    ASSERT_NE(page, nullptr);
    // The accented letter of the wide address arrives as its two UTF-8 bytes, C3 A9, and the query
    // is unchanged.
    EXPECT_EQ(backend->ViewOf(page)->url, "http://127.0.0.1/activit\xC3\xA9/banner.html?lan=en");
    EXPECT_EQ(client->GetBrowserWindow(), nullptr) << "no browser before the view exists";

    plat::RunUntilIdle();
    EXPECT_EQ(client->GetBrowserWindow(), page);
    auto view = backend->ViewOf(page);
    EXPECT_FALSE(view->placement.visible);
    EXPECT_EQ(view->placement.rect.left, 25);
    EXPECT_EQ(view->placement.rect.top, 180);
    EXPECT_EQ(view->placement.rect.Width(), 391);
    EXPECT_EQ(view->placement.rect.Height(), 225);

    backend->EndLoad(page, 404);  // an error page shows too
    plat::RunUntilIdle();
    EXPECT_TRUE(backend->ViewOf(page)->placement.visible);
    EXPECT_TRUE(plat::IsWindowVisible(page));
}

TEST_F(CWQWebClientTest, APageThatNeverLoadsStaysHidden) {
    auto client = OpenBanner(main.window.hwnd);
    HWND page = OnlyPage();
    // A message from the page is not the end of a load, so it must not make the page visible.
    backend->SendPageMessage(page, "onClose", std::nullopt);
    plat::RunUntilIdle();
    EXPECT_FALSE(backend->ViewOf(page)->placement.visible);
    // The last placement alone would miss a page that was shown for a moment and hidden again, so
    // each recorded call is checked.
    for (const auto& call : backend->Calls()) {
        EXPECT_FALSE(call.placement.visible);
    }
}

TEST_F(CWQWebClientTest, PageMessagesReachTheMainWindowAsTwoTexts) {
    auto client = OpenBanner(main.window.hwnd);
    HWND page = OnlyPage();
    struct Row {
        std::string name;
        std::optional<std::string> text;
        std::string expectedArgument;
    };
    const Row rows[] = {
        {"gotoUrl", "http://127.0.0.1/store", "http://127.0.0.1/store"},
        {"onClose", std::nullopt, ""},  // no argument: an empty text, not a null pointer
        {"onLoginSuccess", "{\"name\":\"\xE5\xBC\xA0\xE4\xB8\x89\"}",
         "{\"name\":\"\xE5\xBC\xA0\xE4\xB8\x89\"}"},
        {"\xC3\xA9v\xC3\xA9nement", "", ""},  // any name is forwarded unchanged
    };
    // The rows are all sent before the queue runs, so the comparison by index below also checks
    // that their order is kept.
    for (const Row& row : rows) {
        backend->SendPageMessage(page, row.name, row.text);
    }
    plat::RunUntilIdle();
    // This has to be an ASSERT, because the loop below indexes `received` by row.
    ASSERT_EQ(main.received.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(main.received[i].name, rows[i].name);
        EXPECT_EQ(main.received[i].argument, rows[i].expectedArgument);
    }
}

// Counts how often the phrase occurs in the log, which equals the number of lines as long as a
// line holds it once. Each search starts one past the last hit, so no hit is counted twice.
size_t DropLines() {
    const std::string log = velmora::test::ReadWholeFile("Launch.log");
    size_t count = 0;
    for (size_t at = log.find("page messages dropped"); at != std::string::npos;
         at = log.find("page messages dropped", at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(CWQWebClientTest, AtMostAThousandMessagesWaitForTheMainWindow) {
    // The clock moves only when the test advances it, so the one-minute pause between log lines is
    // tested without waiting.
    plat::ManualClock clock(5000);
    plat::InstallClock(&clock);
    struct Uninstall {
        // Declared after `clock`, this object is destroyed before it, so the clock is uninstalled
        // while it still exists, even when an ASSERT leaves the test early.
        ~Uninstall() { plat::InstallClock(nullptr); }
    } uninstall;
    auto client = OpenBanner(main.window.hwnd);
    HWND page = OnlyPage();
    // The page's messages all arrive before the main window handles any of them.
    for (int i = 0; i < 1500; ++i) {
        backend->SendPageMessage(page, "onClose", std::nullopt);
    }
    plat::RunUntilIdle();
    // Of the 1500 messages 1000 are delivered and 500 dropped, with one log line for all the
    // dropped ones.
    EXPECT_EQ(main.received.size(), 1000u);
    EXPECT_EQ(DropLines(), 1u);

    // Once the window has caught up, messages pass again.
    backend->SendPageMessage(page, "wqActv_commit", std::string("after"));
    plat::RunUntilIdle();
    ASSERT_EQ(main.received.size(), 1001u);
    EXPECT_EQ(main.received.back().argument, "after");

    // Floods in any rhythm, a second and more apart, write no line within a minute of the last;
    // the next one says how many floods it stands for.
    for (int flood = 0; flood < 3; ++flood) {
        clock.Advance(1100);
        for (int i = 0; i < 1500; ++i) {
            backend->SendPageMessage(page, "onClose", std::nullopt);
        }
        plat::RunUntilIdle();
    }
    // The 1001 from before plus 1000 from each of the three floods. The clock has moved only 3.3
    // seconds since the first line, so no second line is due.
    EXPECT_EQ(main.received.size(), 4001u);
    EXPECT_EQ(DropLines(), 1u);
    clock.Advance(60 * 1000);
    for (int i = 0; i < 1500; ++i) {
        backend->SendPageMessage(page, "onClose", std::nullopt);
    }
    plat::RunUntilIdle();
    EXPECT_EQ(DropLines(), 2u);
    // By now 63.3 seconds have passed since the first line. Each of the four floods after it
    // dropped 500 messages, which makes the 2000.
    EXPECT_NE(velmora::test::ReadWholeFile("Launch.log").find("(2000 times)"), std::string::npos);
}

TEST_F(CWQWebClientTest, AMessageBeforeTheParentIsKnownIsDropped) {
    std::shared_ptr<CWQWebClient> client = CWQWebClient::Create();
    // The call returns true even though the message goes nowhere; this client was never given the
    // recorder's window.
    EXPECT_TRUE(client->OnProcessMessageReceived("gotoUrl", std::string("http://127.0.0.1/")));
    plat::RunUntilIdle();
    EXPECT_TRUE(main.received.empty());
}

TEST_F(CWQWebClientTest, AFailedPostFreesBothTexts) {
    // Leak detection (AddressSanitizer) fails this test when the texts are lost.
    plat::test::TopWindow parent(plat::Rect{0, 0, 100, 100});
    auto client = OpenBanner(parent.hwnd);
    // The client still has the handle of a window that is gone, so no receiver takes over the
    // texts and the client has to free them itself. The two calls cover a long argument and a
    // missing one.
    plat::DestroyWindow(parent.hwnd);
    EXPECT_TRUE(client->OnProcessMessageReceived("gotoUrl", std::string(4096, 'x')));
    EXPECT_TRUE(client->OnProcessMessageReceived("onClose", std::nullopt));
}

TEST_F(CWQWebClientTest, ClosingAPopUpDropsThePageButNeverQuits) {
    auto client = OpenBanner(main.window.hwnd);
    HWND page = OnlyPage();
    plat::RunUntilIdle();
    backend->EndLoad(page, 200, /*popup=*/true);  // a pop-up's load shows the page as well
    plat::RunUntilIdle();
    EXPECT_TRUE(backend->ViewOf(page)->placement.visible);

    // The page is hidden by hand so that the next load end would show it again if the client still
    // had a browser.
    plat::ShowWindow(page, plat::SW_HIDE);
    backend->CloseView(page, /*popup=*/true);
    backend->EndLoad(page, 200);
    plat::RunUntilIdle();
    EXPECT_EQ(client->GetBrowserWindow(), nullptr);
    EXPECT_FALSE(backend->ViewOf(page)->placement.visible) << "a client without a browser shows nothing";
    EXPECT_TRUE(plat::IsWindow(page));

    plat::Msg msg;
    while (plat::PeekMessage(msg)) {
        EXPECT_NE(msg.message, plat::WM_QUIT);
    }
}

TEST_F(CWQWebClientTest, ClosingThePageNeverQuitsAndReleasesTheClient) {
    // A weak pointer watches the client without keeping it alive. Once the block ends, the test
    // holds no strong reference, so the client lives only as long as the page side keeps it.
    std::weak_ptr<CWQWebClient> weak;
    {
        auto client = OpenBanner(main.window.hwnd);
        weak = client;
    }
    HWND page = OnlyPage();
    plat::RunUntilIdle();
    ASSERT_FALSE(weak.expired()) << "the page keeps its client";
    backend->CloseView(page);
    plat::RunUntilIdle();
    // Unlike closing a pop-up, which leaves the page's window in place, closing the page itself
    // destroys that window and releases the client, while the main window stays.
    EXPECT_FALSE(plat::IsWindow(page));
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(plat::IsWindow(main.window.hwnd));
    plat::Msg msg;
    while (plat::PeekMessage(msg)) {
        EXPECT_NE(msg.message, plat::WM_QUIT);
    }
}

}  // namespace
