// The backend that stands in while the browser module loads: what the layer asked meanwhile
// reaches the real backend whole and in order, later calls go straight on, and nothing is asked
// of a browser that never came.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/FakeBrowserBackend.h"
#include "platform/ui/webkit/DeferredBrowserBackend.h"

namespace {

using plat::FakeBrowserBackend;
using plat::HWND;
using plat::PagePlacement;
using plat::webkit::DeferredBrowserBackend;
using Kind = FakeBrowserBackend::Call::Kind;

HWND Page(uintptr_t n) {
    return reinterpret_cast<HWND>(n);
}

struct Recorded {
    std::vector<HWND> requests;  // the top-level window of each request
    DeferredBrowserBackend backend{
        [this](DeferredBrowserBackend&, HWND topLevel) { requests.push_back(topLevel); }};
};

TEST(DeferredBrowserBackendTest, KeptCallsReachTheRealBackendInOrderAndLaterOnesGoStraightOn) {
    Recorded recorded;
    PagePlacement placement;
    placement.topLevel = Page(100);
    recorded.backend.Open(Page(1), placement, "http://127.0.0.1/a");
    recorded.backend.Load(Page(1), "http://127.0.0.1/b");
    placement.visible = true;
    recorded.backend.Place(Page(1), placement);
    placement.topLevel = Page(200);
    recorded.backend.Open(Page(2), placement, "http://127.0.0.1/c");
    recorded.backend.Close(Page(2));
    // Every page opened before the browser came asked for it, with its own window.
    EXPECT_EQ(recorded.requests, (std::vector<HWND>{Page(100), Page(200)}));

    auto fake = std::make_unique<FakeBrowserBackend>();
    FakeBrowserBackend* real = fake.get();
    recorded.backend.Arrive(std::move(fake));
    recorded.backend.Load(Page(1), "http://127.0.0.1/d");
    recorded.backend.Open(Page(3), placement, "http://127.0.0.1/e");
    EXPECT_EQ(recorded.requests.size(), 2u) << "no request once the browser is there";

    const auto calls = real->Calls();
    const std::vector<std::pair<Kind, HWND>> expected = {
        {Kind::Open, Page(1)},  {Kind::Load, Page(1)}, {Kind::Place, Page(1)}, {Kind::Open, Page(2)},
        {Kind::Close, Page(2)}, {Kind::Load, Page(1)}, {Kind::Open, Page(3)}};
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].kind, expected[i].first) << i;
        EXPECT_EQ(calls[i].page, expected[i].second) << i;
    }
    EXPECT_EQ(calls[1].url, "http://127.0.0.1/b");
    EXPECT_TRUE(calls[2].placement.visible);
    EXPECT_EQ(real->ViewOf(Page(1))->url, "http://127.0.0.1/d");
    EXPECT_TRUE(real->ViewOf(Page(2))->closed);
}

TEST(DeferredBrowserBackendTest, WithoutABrowserCallsAreDroppedAndAskNoMore) {
    Recorded recorded;
    PagePlacement placement;
    placement.topLevel = Page(100);
    recorded.backend.Open(Page(1), placement, "http://127.0.0.1/a");
    recorded.backend.Arrive(nullptr);
    recorded.backend.Open(Page(2), placement, "http://127.0.0.1/b");
    recorded.backend.Place(Page(2), placement);
    recorded.backend.Close(Page(1));
    EXPECT_EQ(recorded.requests, (std::vector<HWND>{Page(100)}));
}

}  // namespace
