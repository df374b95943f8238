// Pages in real WebKit views on an X server (run under Xvfb): a page appears at its rectangle
// only once the layer shows it, whatever its parent does meanwhile; what its web process says
// reaches the page's own thread; a page that closes itself leaves the program running.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/Sync.h"
#include "platform/ui/BrowserHost.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Paint.h"
#include "platform/ui/webkit/WebProcessSandbox.h"
#include "tests/fixtures/server/LoopbackServer.h"
#include "tests/platform/ui/BrowserTestSupport.h"
#include "tests/platform/ui/UiTestWindows.h"
#include "tests/support/Sandbox.h"
#include "tests/support/XScreen.h"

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
        settings.log = [](const std::string& line) {
            std::lock_guard<std::mutex> guard(LogLock());
            Logged().push_back({std::chrono::steady_clock::now(), line});
        };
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

    // Serves the sandbox's "site" folder on loopback and shows its page `path` at `page` in a red
    // window at `window` (the page window: `served`).
    void ShowServed(const Rect& window, const Rect& page, const std::string& path) {
        server = std::make_unique<velmora::test::LoopbackServer>(velmora::test::SandboxDir() / "site");
        ASSERT_NE(server->Start(), 0);
        top = std::make_unique<TopWindow>(window, test::PaintRedProc);
        served = Open(top->hwnd, page, server->Url(path));
        ShowWindow(served, SW_SHOW);
    }

    // What the browser logged (its thread writes them).
    static std::mutex& LogLock() {
        static std::mutex lock;
        return lock;
    }
    struct LogLine {
        std::chrono::steady_clock::time_point when;
        std::string text;
    };
    static std::vector<LogLine>& Logged() {
        static std::vector<LogLine> lines;
        return lines;
    }
    static std::vector<std::chrono::steady_clock::time_point> TimesLoggedWith(const std::string& part) {
        std::lock_guard<std::mutex> guard(LogLock());
        std::vector<std::chrono::steady_clock::time_point> times;
        for (const LogLine& line : Logged()) {
            if (line.text.find(part) != std::string::npos) {
                times.push_back(line.when);
            }
        }
        return times;
    }
    static size_t LoggedWith(const std::string& part) { return TimesLoggedWith(part).size(); }
    // A page's flood of such events was logged once per burst: at least once, and each line a
    // quiet second after the one before (an event never comes before the line of its burst, and a
    // new burst starts only after a second without one). How many bursts a flood makes depends on
    // how busy the machine keeps the web process, so the lines are not counted.
    static testing::AssertionResult LoggedOncePerBurst(const std::string& part) {
        const auto times = TimesLoggedWith(part);
        if (times.empty()) {
            return testing::AssertionFailure() << "no line with \"" << part << "\"";
        }
        for (size_t i = 1; i < times.size(); ++i) {
            const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(times[i] - times[i - 1]);
            // The gate reads its clock a moment before the line is taken down here, and a busy
            // machine can stretch that moment: lines of one burst come within milliseconds.
            if (gap < std::chrono::milliseconds(500)) {
                return testing::AssertionFailure() << times.size() << " lines with \"" << part
                                                   << "\", two of them " << gap.count() << " ms apart";
            }
        }
        return testing::AssertionSuccess() << times.size() << " lines";
    }
    // Files of that name anywhere in the sandbox (the home, the download folders) but the site.
    static std::vector<std::string> SavedAnywhere(const std::vector<std::string>& names) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(velmora::test::SandboxDir())) {
            const std::string name = entry.path().filename().string();
            if (entry.path().string().find("/site/") == std::string::npos &&
                std::find(names.begin(), names.end(), name) != names.end()) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

    // Serves a page that is one green button whose click runs `onclick`, shows it in a red window
    // and waits until it shows; the button lies under the screen point (200, 200).
    bool ShowButtonPage(const std::string& name, const std::string& onclick) {
        velmora::test::WriteSandboxFile(
            "site/" + name,
            "<!DOCTYPE html><html><body style=\"margin:0;background:#00ff00\">"
            "<button style=\"width:100%;height:150px;background:#00ff00;border:0\" "
            "onclick=\"" +
                onclick + "\"></button></body></html>");
        ShowServed(Rect{100, 100, 900, 700}, Rect{50, 60, 250, 210}, "/" + name);
        return test::PumpUntilBrowser([&] { return Pixel(Point{100 + 60, 100 + 70}) == kGreen; });
    }

    std::string pageUrl;
    HWND served = nullptr;
    std::vector<PageEvent> events;
    std::vector<uint32_t> threads;
    // Last, so that they go first: the page reports its end into the records above.
    std::unique_ptr<velmora::test::LoopbackServer> server;
    std::unique_ptr<TopWindow> top;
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

TEST_F(WebKitBrowserTest, ThePagesRunInWebProcessesOfTheSandbox) {
    const webkit::SandboxCheck sandbox = webkit::CheckWebProcessSandbox();
    if (!sandbox.usable) {
        GTEST_SKIP() << "this machine cannot start WebKit's sandbox (" << sandbox.reason
                     << "); WebKitNoSandboxTest covers the pages without it";
    }
    TopWindow top(Rect{100, 100, 900, 700}, test::PaintRedProc);
    HWND page = Open(top.hwnd, Rect{50, 60, 250, 210}, pageUrl);
    ShowWindow(page, SW_SHOW);
    // The extension, read from its folder inside the sandbox, speaks; the page shows.
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Saw(Kind::Message); }));
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Pixel(Point{100 + 60, 100 + 70}) == kGreen; }));
    const std::vector<std::string> namespaces = test::WebProcessNamespaces();
    ASSERT_FALSE(namespaces.empty());
    const std::string own = test::NetworkNamespaceOf("self");
    for (const std::string& web : namespaces) {
        EXPECT_NE(web, own) << "a web process shares the launcher's network";
    }
    EXPECT_EQ(LoggedWith("without a sandbox"), 0u);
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
    velmora::test::WriteSandboxFile(
        "site/popup.html",
        "<!DOCTYPE html><html><body style=\"background:#0000ff\"><script>"
        "window.addEventListener('load', () => setTimeout(() => window.close(), 0));"
        "</script></body></html>");
    ASSERT_TRUE(ShowButtonPage("opener.html", "window.open('popup.html', '_blank', 'width=300,height=200')"));

    // A click is a user's gesture: the page may open its pop-up.
    ASSERT_EQ(std::system("xdotool mousemove --sync 200 200 click 1"), 0);
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return SawPopup(Kind::Closed); }));
    EXPECT_TRUE(SawPopup(Kind::LoadEnd));
    bool popupSpoke = false;
    for (const auto& e : events) {
        popupSpoke =
            popupSpoke || (e.kind == Kind::Message && e.popup && e.text == server->Url("/popup.html"));
    }
    EXPECT_TRUE(popupSpoke);
    EXPECT_EQ(events.back().kind, Kind::Closed);
    EXPECT_TRUE(IsWindow(served)) << "the page outlives its pop-up";
    EXPECT_TRUE(test::PumpUntilBrowser([&] { return Pixel(Point{100 + 60, 100 + 70}) == kGreen; }));
}

size_t WindowsOnScreen() {
    return velmora::test::MappedTopLevelWindows().size();
}

TEST_F(WebKitBrowserTest, ARefusedPopUpMakesNoWindow) {
    velmora::test::WriteSandboxFile("site/shown.html", "<!DOCTYPE html><html><body>pop-up</body></html>");
    // Each click opens the pop-ups of one address, many times over; the last click a web page.
    ASSERT_TRUE(
        ShowButtonPage("refused.html",
                       "const next = ['file:///etc/hostname', 'data:text/html,<b>x</b>', 'javascript:1',"
                       "  'about:blank', 'ftp://127.0.0.1/x', 'shown.html']"
                       "  [window.clicks = (window.clicks || 0) + 1, window.clicks - 1];"
                       "for (let i = 0; i < 200; i++) window.open(next, '_blank', 'width=200,height=100')"));
    const size_t before = WindowsOnScreen();
    ASSERT_EQ(std::system("xdotool mousemove --sync 200 200"), 0);
    for (int click = 0; click < 5; ++click) {
        ASSERT_EQ(std::system("xdotool click 1"), 0);
    }
    // A moment for any window to come; then the web page's pop-up shows that pop-ups still can.
    test::PumpUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(WindowsOnScreen(), before) << "a refused pop-up made a window";
    EXPECT_FALSE(SawPopup(Kind::LoadEnd));
    ASSERT_EQ(std::system("xdotool click 1"), 0);
    EXPECT_TRUE(test::PumpUntilBrowser([&] { return SawPopup(Kind::LoadEnd); }));
    EXPECT_TRUE(test::PumpUntilBrowser([&] { return WindowsOnScreen() == before + 1; }));
    EXPECT_TRUE(LoggedOncePerBurst("pop-up of an address that is not a web page was refused"));
}

TEST_F(WebKitBrowserTest, APageSavesNoDownloadAndNoResponseItCannotShow) {
    velmora::test::WriteSandboxFile("site/payload.bin", std::string(4096, 'p'));
    velmora::test::WriteSandboxFile("site/other.bin", std::string(4096, 'o'));
    velmora::test::WriteSandboxFile(
        "site/saver.html",
        "<!DOCTYPE html><html><body style=\"margin:0;background:#00ff00\"><script>"
        "window.addEventListener('load', () => {"
        "  const a = document.createElement('a'); a.href = 'other.bin'; a.download = 'chosen.bin';"
        "  document.body.appendChild(a); a.click();"
        "  setTimeout(() => { location.href = 'payload.bin'; }, 300);"
        "});</script></body></html>");
    ShowServed(Rect{100, 100, 500, 400}, Rect{10, 10, 210, 110}, "/saver.html");
    const bool refused = test::PumpUntilBrowser([&] {
        return LoggedWith("download was cancelled") >= 1 && LoggedWith("cannot show was not taken") >= 1;
    });
    // However it went, a moment for anything being saved to arrive.
    test::PumpUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_TRUE(refused);
    EXPECT_EQ(SavedAnywhere({"payload.bin", "other.bin", "chosen.bin"}), std::vector<std::string>{});
}

TEST_F(WebKitBrowserTest, AFloodOfRefusedDownloadsIsLoggedOnce) {
    velmora::test::WriteSandboxFile("site/other.bin", std::string(4096, 'o'));
    // Each frame saves a file and shows a response no view can show.
    velmora::test::WriteSandboxFile("site/saver.html",
                                    "<!DOCTYPE html><html><body><script>"
                                    "const a = document.createElement('a'); a.href = 'other.bin?' + "
                                    "location.search; a.download = 'x.bin';"
                                    "document.body.appendChild(a); a.click();"
                                    "</script><iframe src=\"other.bin\"></iframe></body></html>");
    velmora::test::WriteSandboxFile(
        "site/flood.html",
        "<!DOCTYPE html><html><body style=\"margin:0;background:#00ff00\"><script>"
        "for (let i = 0; i < 30; i++) {"
        "  const frame = document.createElement('iframe'); frame.src = 'saver.html?' + i;"
        "  document.body.appendChild(frame);"
        "}</script></body></html>");
    ShowServed(Rect{100, 100, 500, 400}, Rect{10, 10, 210, 110}, "/flood.html");
    ASSERT_TRUE(test::PumpUntilBrowser([&] {
        return LoggedWith("download was cancelled") >= 1 && LoggedWith("cannot show was not taken") >= 1;
    }));
    // The rest of the flood follows within moments.
    test::PumpUntil([] { return false; }, std::chrono::seconds(2));
    EXPECT_TRUE(LoggedOncePerBurst("download was cancelled"));
    EXPECT_TRUE(LoggedOncePerBurst("cannot show was not taken"));
}

TEST_F(WebKitBrowserTest, APageHasAtMostOnePopUpAtATime) {
    velmora::test::WriteSandboxFile("site/one.html", "<!DOCTYPE html><html><body>pop-up</body></html>");
    ASSERT_TRUE(ShowButtonPage(
        "many.html",
        "for (let i = 0; i < 50; i++) window.open('one.html?' + i, '_blank', 'width=200,height=100')"));

    ASSERT_EQ(std::system("xdotool mousemove --sync 200 200 click 1"), 0);
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return SawPopup(Kind::LoadEnd); }));
    // The other calls have been answered by then; a moment more for any late one.
    test::PumpUntil([] { return false; }, std::chrono::seconds(1));
    int popupLoads = 0;
    for (const auto& e : events) {
        popupLoads += e.kind == Kind::LoadEnd && e.popup ? 1 : 0;
    }
    EXPECT_EQ(popupLoads, 1);
    EXPECT_TRUE(LoggedOncePerBurst("second pop-up was refused"));
}

// The bytes of the files below the folders of the sites' storage in the cache folder.
uint64_t SiteStorageBytes() {
    uint64_t bytes = 0;
    for (const char* folder : {"databases", "localstorage", "CacheStorage", "storage"}) {
        const auto root = velmora::test::SandboxDir() / "cache" / folder;
        std::error_code error;
        for (auto entry = std::filesystem::recursive_directory_iterator(root, error);
             !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
            if (entry->is_regular_file(error)) {
                bytes += entry->file_size(error);
            }
        }
    }
    return bytes;
}

TEST_F(WebKitBrowserTest, APagesSiteStorageStaysWithinFiftyMegabytes) {
    // The page stores 1 MB records of noise until it is refused or has stored 120 MB, then says how
    // much it stored. WebKit counts a record held as data against the site's quota, but of a Blob
    // only its name.
    const struct {
        const char* name;
        const char* record;
        bool refused;  // the page is told (else the stored data is dropped after the fact)
    } rows[] = {{"blobs", "new Blob([record])", false}, {"data", "record.slice()", true}};
    constexpr uint64_t kMegabyte = 1024 * 1024;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string page = std::string("/fill-") + row.name + ".html";
        velmora::test::WriteSandboxFile(
            "site" + page,
            std::string("<!DOCTYPE html><html><body><script>(async () => {"
                        "  const db = await new Promise((done, fail) => {"
                        "    const open = indexedDB.open('fill', 1);"
                        "    open.onupgradeneeded = () => open.result.createObjectStore('records');"
                        "    open.onsuccess = () => done(open.result); open.onerror = () => fail(open.error);"
                        "  });"
                        "  const record = new Uint8Array(1024 * 1024);"
                        "  let stored = 0, refusal = 'none';"
                        "  for (let i = 0; i < 120; i++) {"
                        "    for (let at = 0; at < record.length; at += 65536)"
                        "      crypto.getRandomValues(record.subarray(at, at + 65536));"
                        "    try {"
                        "      await new Promise((done, fail) => {"
                        "        const write = db.transaction('records', 'readwrite');"
                        "        const put = write.objectStore('records').put(") +
                row.record +
                ", i);"
                "        write.oncomplete = done;"
                "        write.onabort = () => fail(write.error || put.error);"
                "      });"
                "      stored += record.length;"
                "    } catch (e) { refusal = e ? e.name : 'unknown'; break; }"
                "  }"
                "  try { localStorage.setItem('more', 'x'.repeat(1024 * 1024)); } catch (e) {}"
                "  fetch('/stored?bytes=' + stored + '&refusal=' + refusal);"
                "})();</script></body></html>");
        if (!server) {
            ShowServed(Rect{100, 100, 500, 400}, Rect{10, 10, 210, 110}, page);
        } else {
            ASSERT_TRUE(LoadPage(served, server->Url(page)));
        }
        std::string report;
        test::PumpUntil(
            [&] {
                for (const velmora::test::RecordedRequest& request : server->Requests()) {
                    if (request.path == "/stored") {
                        report = request.target;
                    }
                }
                return !report.empty();
            },
            std::chrono::seconds(180));
        ASSERT_FALSE(report.empty()) << "the page never finished";
        server->ClearRequests();
        const uint64_t stored = std::stoull(report.substr(report.find("bytes=") + 6));
        if (row.refused) {
            EXPECT_LE(stored, 50 * kMegabyte) << report;
            EXPECT_NE(report.find("refusal=QuotaExceededError"), std::string::npos) << report;
            // A page that was stopped in time keeps what it stored, past the guard's next look.
            test::PumpUntil([] { return false; }, std::chrono::seconds(3));
            EXPECT_GE(SiteStorageBytes(), stored) << "the stored records were dropped";
        }
        // What the browser keeps for the sites on disk comes back within the cap.
        EXPECT_TRUE(
            test::PumpUntil([] { return SiteStorageBytes() <= 50 * kMegabyte; }, std::chrono::seconds(10)))
            << SiteStorageBytes() << " bytes kept";
    }
}

// The names of the cookies the page's last request to `path` carried, in the order sent.
std::vector<std::string> CookieNamesSent(const velmora::test::LoopbackServer& server,
                                         const std::string& path) {
    std::string header;
    for (const velmora::test::RecordedRequest& request : server.Requests()) {
        if (request.path == path) {
            header = request.Header("Cookie");
        }
    }
    std::vector<std::string> names;
    for (size_t at = 0; at < header.size();) {
        const size_t end = std::min(header.find("; ", at), header.size());
        names.push_back(header.substr(at, header.find('=', at) - at));
        at = end + 2;
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The names "<prefix>000" to "<prefix><last>".
std::vector<std::string> Names(const std::string& prefix, int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", i);
        names.push_back(prefix + number);
    }
    return names;
}

// Loads the page `path` into the served page again and again, each time its last load has
// reached the server, until a load carries at most `count` cookies or twenty seconds have passed;
// the names it carried last.
std::vector<std::string> WaitForCookiesSent(HWND page, const velmora::test::LoopbackServer& server,
                                            const std::string& path, size_t count) {
    std::vector<std::string> names;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        const size_t before = server.Requests().size();
        EXPECT_TRUE(LoadPage(page, server.Url(path + "?" + std::to_string(round))));
        if (!test::PumpUntil([&] { return server.Requests().size() > before; }, std::chrono::seconds(20))) {
            break;
        }
        names = CookieNamesSent(server, path);
        if (names.size() <= count) {
            break;
        }
        test::PumpUntil([] { return false; }, std::chrono::seconds(1));
    }
    return names;
}

TEST_F(WebKitBrowserTest, APageKeepsAtMost180CookiesTheOldestGoFirst) {
    // 100 cookies, then a little later 300 more: the first 100 and the oldest 120 of the rest go.
    velmora::test::WriteSandboxFile("site/report.html", "<!DOCTYPE html><html><body>report</body></html>");
    velmora::test::WriteSandboxFile(
        "site/many.html",
        "<!DOCTYPE html><html><body><script>"
        "const set = (prefix, count) => { for (let i = 0; i < count; i++)"
        "  document.cookie = prefix + String(i).padStart(3, '0') + '=v; max-age=86400; path=/'; };"
        "set('old', 100); setTimeout(() => set('new', 300), 1500);"
        "</script></body></html>");
    ShowServed(Rect{100, 100, 500, 400}, Rect{10, 10, 210, 110}, "/many.html");
    // The page has set them all.
    const auto store = velmora::test::SandboxDir() / "cache" / "cookies.sqlite";
    ASSERT_TRUE(test::PumpUntilBrowser(
        [&] { return velmora::test::ReadWholeFile(store).find("new299") != std::string::npos; }));
    EXPECT_EQ(WaitForCookiesSent(served, *server, "/report.html", 180), Names("new", 120, 299));

    EXPECT_TRUE(LoggedOncePerBurst("cookies beyond 180 a host"));
}

TEST_F(WebKitBrowserTest, TheStoreAnEarlierRunLeftOverfullIsTrimmedAtTheStart) {
    // 3,500 cookies of 20 other hosts, then 400 of the page's own: 3,900 in a store of 4 MB.
    const auto store = velmora::test::SandboxDir() / "cache" / "cookies.sqlite";
    std::filesystem::create_directories(store.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT, host TEXT, "
                     "path TEXT, expiry INTEGER, lastAccessed INTEGER, isSecure INTEGER, isHttpOnly INTEGER, "
                     "sameSite INTEGER); BEGIN",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO moz_cookies VALUES(NULL, ?1, zeroblob(1000), ?2, '/', "
                                 "strftime('%s', 'now') + 86400, NULL, 0, 0, 0)",
                                 -1, &insert, nullptr),
              SQLITE_OK);
    const auto add = [&](const std::string& name, const std::string& host) {
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, host.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    };
    for (int i = 0; i < 3500; ++i) {
        add("other" + std::to_string(i), "h" + std::to_string(i % 20) + ".example");
    }
    for (const std::string& name : Names("own", 0, 399)) {
        add(name, "127.0.0.1");
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const uintmax_t overfull = std::filesystem::file_size(store);

    velmora::test::WriteSandboxFile("site/report.html", "<!DOCTYPE html><html><body>report</body></html>");
    ShowServed(Rect{100, 100, 500, 400}, Rect{10, 10, 210, 110}, "/report.html");
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return !CookieNamesSent(*server, "/report.html").empty(); }));
    EXPECT_EQ(CookieNamesSent(*server, "/report.html"), Names("own", 220, 399));

    // The page's newest 180, and of the others the newest, 3,000 in all; the file shrank with them.
    ASSERT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT count(*), min(CAST(substr(name, 6) AS INTEGER)) FROM moz_cookies "
                                 "WHERE host != '127.0.0.1'",
                                 -1, &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 2820);
    EXPECT_EQ(sqlite3_column_int(count, 1), 680);
    sqlite3_finalize(count);
    sqlite3_close(db);
    EXPECT_LT(std::filesystem::file_size(store), overfull * 4 / 5);
}

TEST_F(WebKitBrowserTest, CookiesAreKeptInTheCacheFolder) {
    velmora::test::WriteSandboxFile("site/login.html",
                                    "<!DOCTYPE html><html><body><script>"
                                    "document.cookie = 'velmoralogin=kept; max-age=86400; path=/';"
                                    "</script></body></html>");
    ShowServed(Rect{100, 100, 500, 400}, Rect{10, 10, 210, 110}, "/login.html");
    const auto store = velmora::test::SandboxDir() / "cache" / "cookies.sqlite";
    EXPECT_TRUE(test::PumpUntilBrowser([&] {
        return std::filesystem::exists(store) &&
               velmora::test::ReadWholeFile(store).find("velmoralogin") != std::string::npos;
    })) << "no lasting cookie store in the cache folder";
}

}  // namespace
}  // namespace plat
