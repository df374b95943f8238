// Pages on the fake browser backend: what the backend is told and when, what reaches the page's
// handler and on which thread, and that a hidden page stays hidden whatever its parent does.
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/Sync.h"
#include "platform/ui/FakeBrowserBackend.h"
#include "tests/platform/ui/UiTestWindows.h"

namespace plat {
namespace {

using Kind = PageEvent::Kind;
using CallKind = FakeBrowserBackend::Call::Kind;
using test::TopWindow;

// One delivered event, with the page it was for and the id of the thread the handler ran on, so
// that a test can compare that thread with its own.
struct Seen {
    HWND page;
    PageEvent event;
    uint32_t thread;
};

// Each test gets its own fake backend and an empty `seen`, since gtest builds a new fixture object
// per test. Pages opened through Open write into `seen`, so they have to be gone before the
// fixture is; the tests see to that by keeping the parent window local to the test body.
class BrowserHostTest : public testing::Test {
protected:
    void SetUp() override {
        auto fake = std::make_unique<FakeBrowserBackend>();
        // Taken before the move, after which `fake` is null. The pointer does not own the backend,
        // so it must not be used once TearDown has installed another.
        backend = fake.get();
        InstallBrowserBackend(std::move(fake));
    }
    void TearDown() override { InstallBrowserBackend(nullptr); }

    // The handler captures the fixture and notes its thread at the moment it runs, not when the
    // event was raised. Events land in `seen` in the order of delivery.
    HWND Open(HWND parent, const Rect& rect, const std::string& url = "http://127.0.0.1/page.html") {
        return OpenPage(parent, rect, url, [this](HWND page, const PageEvent& event) {
            seen.push_back(Seen{page, event, CurrentThreadId()});
        });
    }
    // Reduces the backend's log to the kinds of calls, so that one comparison covers their order
    // and number and fails on a surplus call as well as a missing one.
    std::vector<CallKind> CallKinds() const {
        std::vector<CallKind> kinds;
        for (const auto& call : backend->Calls()) {
            kinds.push_back(call.kind);
        }
        return kinds;
    }
    std::vector<Kind> SeenKinds() const {
        std::vector<Kind> kinds;
        for (const auto& s : seen) {
            kinds.push_back(s.event.kind);
        }
        return kinds;
    }

    FakeBrowserBackend* backend = nullptr;
    std::vector<Seen> seen;
};

TEST_F(BrowserHostTest, APageOpensHiddenAndTheBackendFollowsItsWindow) {
    TopWindow top(Rect{300, 200, 1580, 920});
    HWND page = Open(top.hwnd, Rect{25, 180, 416, 405});
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(IsPage(page));
    EXPECT_EQ(GetParent(page), top.hwnd);
    EXPECT_FALSE(HasVisibleStyle(page));

    auto calls = backend->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, CallKind::Open);
    EXPECT_EQ(calls[0].url, "http://127.0.0.1/page.html");
    EXPECT_EQ(calls[0].placement.topLevel, top.hwnd);
    EXPECT_EQ(calls[0].placement.rect.left, 25);
    EXPECT_EQ(calls[0].placement.rect.top, 180);
    // Placement is relative to the top-level window, not the screen: left stays 25 although the
    // window stands at 300. The width is 416 - 25 = 391 and the height 405 - 180 = 225.
    EXPECT_EQ(calls[0].placement.rect.Width(), 391);
    EXPECT_EQ(calls[0].placement.rect.Height(), 225);
    EXPECT_FALSE(calls[0].placement.visible);
    EXPECT_TRUE(seen.empty()) << "events arrive through the queue, never inside OpenPage";

    RunUntilIdle();
    ASSERT_EQ(SeenKinds(), std::vector<Kind>{Kind::Created});

    // From here to the destruction no messages are pumped: show, move, load and hide must each
    // reach the backend before the call returns.
    ShowWindow(page, SW_SHOW);
    EXPECT_TRUE(backend->ViewOf(page)->placement.visible);
    MoveWindow(page, Rect{10, 20, 110, 70});
    EXPECT_EQ(backend->ViewOf(page)->placement.rect.left, 10);
    EXPECT_EQ(backend->ViewOf(page)->placement.rect.bottom, 70);
    EXPECT_TRUE(LoadPage(page, "https://127.0.0.1/next.html"));
    EXPECT_EQ(backend->ViewOf(page)->url, "https://127.0.0.1/next.html");
    ShowWindow(page, SW_HIDE);
    EXPECT_FALSE(backend->ViewOf(page)->placement.visible);

    DestroyWindow(page);
    EXPECT_TRUE(backend->ViewOf(page)->closed);
    // One show and one move stand behind the three Place calls before the Load; the hide adds the
    // last one. The whole list is compared, so a change in how often placement is reported shows
    // up here.
    EXPECT_EQ(CallKinds(),
              (std::vector<CallKind>{CallKind::Open, CallKind::Place, CallKind::Place, CallKind::Place,
                                     CallKind::Load, CallKind::Place, CallKind::Close}));
    // Closed is already there without another RunUntilIdle: it is delivered during DestroyWindow,
    // unlike Created, which had to wait for the queue.
    EXPECT_EQ(SeenKinds(), (std::vector<Kind>{Kind::Created, Kind::Closed}));
    EXPECT_FALSE(IsPage(page));
}

TEST_F(BrowserHostTest, EventsReachTheHandlerInOrderOnThePagesThread) {
    TopWindow top(Rect{0, 0, 800, 600});
    HWND page = Open(top.hwnd, Rect{0, 0, 100, 100});
    RunUntilIdle();
    // Drops Created, so that the indices of `seen` match those of the expected table.
    seen.clear();

    // The browser's own thread reports; the page's thread hears.
    std::thread browser([&] {
        backend->EndLoad(page, 404);
        backend->SendPageMessage(page, "gotoUrl", "http://127.0.0.1/x");
        backend->SendPageMessage(page, "onClose", std::nullopt);
        backend->EndLoad(page, 200, /*popup=*/true);
        backend->SendPageMessage(page, "onCancel", "", /*popup=*/true);
        backend->CloseView(page, /*popup=*/true);
    });
    // Joining first means all six reports are queued before this thread pumps, which makes their
    // order and count certain. It also keeps the captured references valid for the thread's whole
    // life.
    browser.join();
    RunUntilIdle();

    struct Expected {
        Kind kind;
        bool popup;
        int status;
        std::string name;
        // Optional, because a message without text differs from one with empty text: onClose must
        // arrive as nullopt and onCancel as "".
        std::optional<std::string> text;
    };
    const Expected expected[] = {
        {Kind::LoadEnd, false, 404, "", std::nullopt},
        {Kind::Message, false, 0, "gotoUrl", "http://127.0.0.1/x"},
        {Kind::Message, false, 0, "onClose", std::nullopt},
        {Kind::LoadEnd, true, 200, "", std::nullopt},
        {Kind::Message, true, 0, "onCancel", ""},
        {Kind::Closed, true, 0, "", std::nullopt},
    };
    // Stops the test on a mismatch, since the loop runs to the size of `seen` and would otherwise
    // read past the end of `expected`.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(seen[i].page, page);
        EXPECT_EQ(seen[i].thread, CurrentThreadId());
        EXPECT_EQ(seen[i].event.kind, expected[i].kind);
        EXPECT_EQ(seen[i].event.popup, expected[i].popup);
        EXPECT_EQ(seen[i].event.httpStatus, expected[i].status);
        EXPECT_EQ(seen[i].event.name, expected[i].name);
        EXPECT_EQ(seen[i].event.text, expected[i].text);
    }
    EXPECT_TRUE(IsWindow(page)) << "a pop-up closing leaves the page";
}

TEST_F(BrowserHostTest, AHiddenPageStaysHiddenWhateverItsParentDoes) {
    TopWindow top(Rect{100, 100, 900, 700});
    HWND page = Open(top.hwnd, Rect{25, 180, 416, 405});
    RunUntilIdle();

    // What a modal box and the user do to the main window.
    EnableWindow(top.hwnd, false);
    EnableWindow(top.hwnd, true);
    ShowWindow(top.hwnd, SW_HIDE);
    ShowWindow(top.hwnd, SW_SHOW);
    ShowWindow(top.hwnd, SW_MINIMIZE);
    ShowWindow(top.hwnd, SW_RESTORE);
    MoveWindow(top.hwnd, Rect{200, 150, 1000, 750});
    RunUntilIdle();

    // Goes through the whole log and not just the final state, so that a page placed visible for a
    // moment, say during the restore, fails too.
    for (const auto& call : backend->Calls()) {
        EXPECT_FALSE(call.placement.visible);
    }
    EXPECT_FALSE(backend->ViewOf(page)->placement.visible);
    EXPECT_FALSE(HasVisibleStyle(page));
}

TEST_F(BrowserHostTest, APageInAHiddenContainerIsPlacedHidden) {
    TopWindow top(Rect{0, 0, 800, 600});
    WindowSpec spec;
    spec.className = "Container";
    spec.parent = top.hwnd;
    spec.rect = Rect{100, 50, 500, 450};
    // The container starts hidden, since the spec does not ask for a visible window; the page's
    // own visibility is then not enough to show it.
    HWND container = CreateWindow(spec, nullptr);
    HWND page = Open(container, Rect{10, 10, 110, 60});

    ShowWindow(page, SW_SHOW);
    EXPECT_FALSE(backend->ViewOf(page)->placement.visible);
    // The container's offset is added to the page's: 100 + 10 = 110 across and 50 + 10 = 60 down.
    EXPECT_EQ(backend->ViewOf(page)->placement.rect.left, 110) << "top-level pixels";
    EXPECT_EQ(backend->ViewOf(page)->placement.rect.top, 60);
    ShowWindow(container, SW_SHOW);
    // Visibility is checked only after this move, so the test does not settle whether showing the
    // container places the page by itself. The new left edge is 100 + 20 = 120.
    MoveWindow(page, Rect{20, 10, 120, 60});
    EXPECT_TRUE(backend->ViewOf(page)->placement.visible);
    EXPECT_EQ(backend->ViewOf(page)->placement.rect.left, 120);
}

TEST_F(BrowserHostTest, OnlyHttpHttpsAndFileUrlsOpen) {
    TopWindow top(Rect{0, 0, 800, 600});
    struct Row {
        const char* url;
        bool opens;
    };
    // The scheme is matched without regard to case, as the HTTPS row shows. Addresses with no
    // scheme of their own, relative or starting with "//", are refused like the foreign schemes.
    const Row rows[] = {
        {"http://127.0.0.1:8080/banner/index.html?lan=en", true},
        {"HTTPS://example.invalid/news", true},
        {"file:///tmp/page.html", true},
        {"ftp://127.0.0.1/page.html", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<p>x</p>", false},
        {"about:blank", false},
        {"page.html", false},
        {"//127.0.0.1/page.html", false},
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        // The log grows over the rows, so each row compares with its own starting count: a refused
        // address must leave no trace in the backend, besides returning no window.
        size_t before = backend->Calls().size();
        HWND page = Open(top.hwnd, Rect{0, 0, 10, 10}, row.url);
        EXPECT_EQ(page != nullptr, row.opens);
        EXPECT_EQ(backend->Calls().size(), before + (row.opens ? 1 : 0));
        EXPECT_EQ(IsPageUrl(row.url), row.opens);
    }
    HWND page = Open(top.hwnd, Rect{0, 0, 10, 10});
    // Three separate refusals: a real page with a bad scheme, a good address for a window that is
    // not a page, and a good address without a parent.
    EXPECT_FALSE(LoadPage(page, "ftp://127.0.0.1/page.html"));
    EXPECT_FALSE(LoadPage(top.hwnd, "http://127.0.0.1/"));
    EXPECT_EQ(OpenPage(nullptr, Rect{}, "http://127.0.0.1/", nullptr), nullptr);
}

TEST_F(BrowserHostTest, AViewThatClosesItselfTakesItsPageWindowAlong) {
    TopWindow top(Rect{0, 0, 800, 600});
    HWND page = Open(top.hwnd, Rect{0, 0, 100, 100});
    // The close is only queued here; the window goes when RunUntilIdle delivers it, which leaves
    // room for the load end to be queued behind it.
    backend->CloseView(page);
    backend->EndLoad(page);  // queued behind the close: never delivered
    RunUntilIdle();
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(SeenKinds(), (std::vector<Kind>{Kind::Created, Kind::Closed}));
    EXPECT_TRUE(IsWindow(top.hwnd)) << "the parent lives on";
    EXPECT_FALSE(backend->EndLoad(page)) << "nothing reaches a closed page";
}

TEST_F(BrowserHostTest, DestroyingTheParentClosesItsPagesOnce) {
    // Held by pointer so that the parent can be destroyed in the middle of the test, while the
    // backend and the recorded events are still there to be examined.
    auto top = std::make_unique<TopWindow>(Rect{0, 0, 800, 600});
    HWND first = Open(top->hwnd, Rect{0, 0, 100, 100});
    HWND second = Open(top->hwnd, Rect{0, 100, 100, 200});
    backend->EndLoad(first);  // pending when the window goes
    top.reset();
    RunUntilIdle();
    EXPECT_TRUE(backend->ViewOf(first)->closed);
    EXPECT_TRUE(backend->ViewOf(second)->closed);
    int closed = 0;
    for (const auto& s : seen) {
        // Counts over both pages, so the expected total is 2, one for each. Whether the pending
        // Created events still arrive is left open; only the pending LoadEnd must not.
        closed += s.event.kind == Kind::Closed ? 1 : 0;
        EXPECT_NE(s.event.kind, Kind::LoadEnd);
    }
    EXPECT_EQ(closed, 2);
}

TEST_F(BrowserHostTest, AHandlerMayDestroyItsPage) {
    TopWindow top(Rect{0, 0, 800, 600});
    std::vector<Kind> kinds;
    HWND page =
        OpenPage(top.hwnd, Rect{0, 0, 100, 100}, "http://127.0.0.1/", [&](HWND self, const PageEvent& event) {
            // Recorded before the window is destroyed, because DestroyWindow calls this handler
            // again with Closed before it returns. The other way round, Closed would stand ahead
            // of Message in the list.
            kinds.push_back(event.kind);
            if (event.kind == Kind::Message) {
                DestroyWindow(self);
            }
        });
    backend->SendPageMessage(page, "onClose", std::nullopt);
    // Still queued when the first message destroys the page, so it must be dropped: the expected
    // list holds a single Message.
    backend->SendPageMessage(page, "onCancel", std::nullopt);
    RunUntilIdle();
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Created, Kind::Message, Kind::Closed}));
}

TEST(BrowserHostWithoutBackendTest, APageIsAnEmptyChildWindow) {
    // This test does not use the fixture, so it removes the backend itself rather than rely on
    // what ran before it.
    InstallBrowserBackend(nullptr);
    TopWindow top(Rect{0, 0, 800, 600});
    int events = 0;
    HWND page = OpenPage(top.hwnd, Rect{0, 0, 100, 100}, "http://127.0.0.1/",
                         [&](HWND, const PageEvent&) { ++events; });
    ASSERT_NE(page, nullptr);
    RunUntilIdle();
    // Without a backend even Created stays away, while the window itself exists and can be shown.
    EXPECT_EQ(events, 0);
    ShowWindow(page, SW_SHOW);
    DestroyWindow(page);
    EXPECT_EQ(events, 1) << "only its closing";
}

}  // namespace
}  // namespace plat
