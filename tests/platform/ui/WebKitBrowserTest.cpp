// Pages in real WebKit views on an X server (run under Xvfb): a page appears at its rectangle
// only once the layer shows it, whatever its parent does meanwhile; what its web process says
// reaches the page's own thread; a page that closes itself leaves the program running. The
// browser works as the launcher's does: its bridge module and its cache lie in a launcher folder
// of the test's own.
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/base/Sync.h"
#include "platform/ui/BrowserHost.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Paint.h"
#include "platform/ui/webkit/WebProcessSandbox.h"
#include "tests/fixtures/server/LoopbackServer.h"
#include "tests/platform/ui/BrowserTestSupport.h"
#include "tests/platform/ui/CookieTable.h"
#include "tests/platform/ui/ImmutableFile.h"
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
        const std::filesystem::path bridge = LauncherDir() / "DocumentLoadedExtension.so";
        std::filesystem::create_directories(LauncherDir());
        std::filesystem::copy_file(VELMORA_TEST_EXTENSION_DIR "/DocumentLoadedExtension.so", bridge);
        velmora::test::WriteSandboxFile("launcher/launcher.ini", "[update]\nupdateUrl=http://127.0.0.1/\n");
        velmora::test::WriteSandboxFile("launcher/Launch.log", "a line of the launcher's log\n");
        BrowserSettings settings;
        settings.userAgent = "launcher";
        settings.cacheFolder = CacheDir().string();
        settings.pagesHost = "127.0.0.1";
        settings.bridgeModule = bridge.string();
        settings.moduleFile = VELMORA_BROWSER_MODULE;
        settings.log = [](const std::string& line) {
            std::lock_guard<std::mutex> guard(LogLock());
            Logged().push_back({std::chrono::steady_clock::now(), line});
        };
        settings.siteStorageLooked = [](uint64_t) { ++Looks(); };
        ASSERT_TRUE(StartBrowserHost(settings)) << "no X display";
        pageUrl =
            "file://" + velmora::test::WriteSandboxFile(
                            "page.html",
                            "<!DOCTYPE html><html><body style=\"margin:0;background:#00ff00\">"
                            "<script>if (location.hash == '#close') setTimeout(() => window.close(), 0);"
                            "</script></body></html>")
                            .string();
    }

    static std::filesystem::path LauncherDir() { return velmora::test::SandboxDir() / "launcher"; }
    static std::filesystem::path CacheDir() { return LauncherDir() / "cache"; }
    // How often the browser has looked at the pages' site storage (its thread counts).
    static std::atomic<int>& Looks() {
        static std::atomic<int> looks{0};
        return looks;
    }
    // Waits until the browser has looked at the site storage twice more: once after now, whatever
    // look was on its way.
    static bool WaitForALookAtTheSiteStorage() {
        const int before = Looks();
        return test::PumpUntilBrowser([before] { return Looks() >= before + 2; });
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

    // Shows a page whose script is `script`, with a page "report.html" beside it that the tests load
    // to see the cookies sent.
    void ShowScriptPage(const std::string& name, const std::string& script) {
        velmora::test::WriteSandboxFile("site/report.html",
                                        "<!DOCTYPE html><html><body>report</body></html>");
        velmora::test::WriteSandboxFile(
            "site/" + name, "<!DOCTYPE html><html><body><script>" + script + "</script></body></html>");
        ShowServed(Rect{100, 100, 500, 400}, Rect{10, 10, 210, 110}, "/" + name);
    }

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
    // How many cookies the keeper's lines say it dropped, all lines together.
    static size_t CookiesLoggedDropped() {
        std::lock_guard<std::mutex> guard(LogLock());
        size_t count = 0;
        const std::string mark = "cookies beyond";
        const std::string counted = "were dropped (";
        for (const LogLine& line : Logged()) {
            const size_t at = line.text.find(counted);
            if (line.text.find(mark) != std::string::npos && at != std::string::npos) {
                count += std::stoul(line.text.substr(at + counted.size()));
            }
        }
        return count;
    }
    // What a page caused again and again was logged once in the test's time: its first line, and
    // no next one within the minute after it.
    static testing::AssertionResult LoggedOnce(const std::string& part) {
        const size_t lines = LoggedWith(part);
        if (lines == 1) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << lines << " lines with \"" << part << "\"";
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
    EXPECT_TRUE(LoggedOnce("pop-up of an address that is not a web page was refused"));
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
        "for (let i = 0; i < (location.hostname == \"localhost\" ? 30 : 3); i++) {"
        "  const frame = document.createElement('iframe'); frame.src = 'saver.html?' + i;"
        "  document.body.appendChild(frame);"
        "}</script></body></html>");
    ShowServed(Rect{100, 100, 500, 400}, Rect{10, 10, 210, 110}, "/flood.html");
    ASSERT_TRUE(test::PumpUntilBrowser([&] {
        return LoggedWith("download was cancelled") >= 1 && LoggedWith("cannot show was not taken") >= 1;
    }));
    // The rest of the flood follows within moments.
    test::PumpUntil([] { return false; }, std::chrono::seconds(2));
    EXPECT_TRUE(LoggedOnce("download was cancelled"));
    EXPECT_TRUE(LoggedOnce("cannot show was not taken"));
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
    EXPECT_TRUE(LoggedOnce("second pop-up was refused"));
}

// The bytes of the files below the folders of the sites' storage in the cache folder, and of the
// browser's temporary files.
uint64_t SiteStorageBytes() {
    const auto cache = velmora::test::SandboxDir() / "launcher" / "cache";
    std::vector<std::filesystem::path> folders;
    for (const char* folder : {"databases", "localstorage", "CacheStorage", "storage", "tmp"}) {
        folders.push_back(cache / folder);
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cache, error)) {
        if (entry.path().filename().string().rfind("tmp-", 0) == 0) {
            folders.push_back(entry.path());  // in place of a "tmp" that could not be emptied
        }
    }
    uint64_t bytes = 0;
    for (const std::filesystem::path& root : folders) {
        for (auto entry = std::filesystem::recursive_directory_iterator(root, error);
             !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
            if (entry->is_regular_file(error)) {
                bytes += entry->file_size(error);
            }
        }
    }
    return bytes;
}

constexpr uint64_t kMegabyte = 1024 * 1024;

// A page that stores `count` IndexedDB records of `kilobytes` KB of noise, each as `record` ("new
// Blob([record])" or "record.slice()"), then fetches `report` with "?bytes=<stored>&refusal=<why
// it stopped>". It stops at the first refusal, or, when `persistent`, opens its database again and
// goes on as a hostile page would.
std::string FillPage(const std::string& record, int count, int kilobytes, const std::string& report,
                     bool persistent = false, const std::string& before = "") {
    return "<!DOCTYPE html><html><body><script>" + before +
           "(async () => {"
           "  const open = () => new Promise((done, fail) => {"
           "    const request = indexedDB.open('fill', 1);"
           "    request.onupgradeneeded = () => request.result.createObjectStore('records');"
           "    request.onsuccess = () => done(request.result); request.onerror = () => fail(request.error);"
           "  });"
           "  let db = await open();"
           "  const record = new Uint8Array(" +
           std::to_string(kilobytes) +
           " * 1024);"
           "  let stored = 0, refusal = 'none';"
           "  for (let i = 0; i < " +
           std::to_string(count) +
           "; i++) {"
           "    for (let at = 0; at < record.length; at += 65536)"
           "      crypto.getRandomValues(record.subarray(at, Math.min(at + 65536, record.length)));"
           "    try {"
           "      await new Promise((done, fail) => {"
           "        const write = db.transaction('records', 'readwrite');"
           "        const put = write.objectStore('records').put(" +
           record +
           ", i);"
           "        write.oncomplete = done;"
           "        write.onabort = () => fail(write.error || put.error);"
           "      });"
           "      stored += record.length;"
           "    } catch (e) {"
           "      refusal = e ? e.name : 'unknown';"
           "      if (!" +
           (persistent ? std::string("true") : std::string("false")) +
           ") break;"
           "      try { db.close(); db = await open(); } catch (e) {}"
           "    }"
           "  }"
           "  fetch('" +
           report +
           "?bytes=' + stored + '&refusal=' + refusal);"
           "})();</script></body></html>";
}

// The target of the first request to `path` the server has seen; empty when none came.
std::string Requested(const velmora::test::LoopbackServer& server, const std::string& path) {
    for (const velmora::test::RecordedRequest& request : server.Requests()) {
        if (request.path == path) {
            return request.target;
        }
    }
    return {};
}

// The target of the first request to `path` the server saw within `limit`; empty when none came.
std::string WaitForRequest(const velmora::test::LoopbackServer& server, const std::string& path,
                           std::chrono::seconds limit = std::chrono::seconds(180)) {
    test::PumpUntil([&] { return !Requested(server, path).empty(); }, limit);
    return Requested(server, path);
}

uint64_t BytesReported(const std::string& target) {
    const size_t at = target.find("bytes=");
    return at == std::string::npos ? 0 : std::stoull(target.substr(at + 6));
}

TEST_F(WebKitBrowserTest, APagesSiteStorageStaysWithinFiftyMegabytes) {
    // The page stores 1 MB records of noise until it is refused or has stored 120 MB, then says how
    // much it stored. WebKit counts a record held as data against the site's quota, but of a Blob
    // only its name.
    const struct {
        const char* name;
        const char* record;
        int count;
        int kilobytes;
        bool refused;  // the page is told (else the stored data is dropped after the fact)
    } rows[] = {{"blobs", "new Blob([record])", 120, 1024, false},
                {"data", "record.slice()", 1200, 100, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string page = std::string("/fill-") + row.name + ".html";
        velmora::test::WriteSandboxFile("site" + page,
                                        FillPage(row.record, row.count, row.kilobytes, "/stored"));
        if (!server) {
            ShowServed(Rect{100, 100, 500, 400}, Rect{10, 10, 210, 110}, page);
        } else {
            ASSERT_TRUE(LoadPage(served, server->Url(page)));
        }
        const std::string report = WaitForRequest(*server, "/stored");
        ASSERT_FALSE(report.empty()) << "the page never finished";
        server->ClearRequests();
        const uint64_t stored = BytesReported(report);
        if (row.refused) {
            EXPECT_LE(stored, 50 * kMegabyte) << report;
            EXPECT_NE(report.find("refusal=QuotaExceededError"), std::string::npos) << report;
            // A page that was stopped in time keeps what it stored, past the browser's next look.
            ASSERT_TRUE(WaitForALookAtTheSiteStorage());
            EXPECT_GE(SiteStorageBytes(), stored) << "the stored records were dropped";
        }
        // What the browser keeps for the sites on disk comes back within the cap.
        EXPECT_TRUE(
            test::PumpUntil([] { return SiteStorageBytes() <= 50 * kMegabyte; }, std::chrono::seconds(10)))
            << SiteStorageBytes() << " bytes kept";
    }
}

TEST_F(WebKitBrowserTest, AFloodOfBlobsStaysBelowTwiceTheCapAtEveryMoment) {
    // 400 MB of Blobs as fast as the page can write them, the database opened again after each drop.
    velmora::test::WriteSandboxFile("site/flood.html",
                                    FillPage("new Blob([record])", 40, 10 * 1024, "/flooded", true));
    ShowServed(Rect{100, 100, 500, 400}, Rect{10, 10, 210, 110}, "/flood.html");
    uint64_t most = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (Requested(*server, "/flooded").empty() && std::chrono::steady_clock::now() < end) {
        test::PumpUntil([] { return false; }, std::chrono::milliseconds(500));
        most = std::max(most, SiteStorageBytes());
    }
    ASSERT_FALSE(Requested(*server, "/flooded").empty()) << "the page never finished";
    EXPECT_LT(most, 100 * kMegabyte);
    EXPECT_TRUE(
        test::PumpUntil([] { return SiteStorageBytes() <= 50 * kMegabyte; }, std::chrono::seconds(10)))
        << SiteStorageBytes() << " bytes kept";
}

// The files named "Blob-*" below the sandbox but outside the launcher's cache folder.
std::vector<std::string> BlobsOutsideTheCache() {
    std::vector<std::string> found;
    std::error_code error;
    const std::string cache = (velmora::test::SandboxDir() / "launcher" / "cache").string() + "/";
    for (auto entry = std::filesystem::recursive_directory_iterator(velmora::test::SandboxDir(), error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        if (entry->path().filename().string().rfind("Blob-", 0) == 0 &&
            entry->path().string().rfind(cache, 0) != 0) {
            found.push_back(entry->path().string());
        }
    }
    return found;
}

// The news page (the pages' own site, 127.0.0.1) keeps a mark and a megabyte in local storage, and
// where asked some IndexedDB records; then other sites (127.0.0.2 and on) store more than the cap.
// The browser drops other sites' data alone: the news page reads back everything it kept.
class SiteStorageTest : public WebKitBrowserTest {
protected:
    void ShowNews(int indexedDbMegabytes = 0) {
        newsMegabytes = indexedDbMegabytes;
        const std::string local =
            "localStorage.setItem('mark', 'kept'); localStorage.setItem('text', 'n'.repeat(512 * 1024));";
        // No IndexedDB at all unless asked: a site that keeps local storage alone.
        velmora::test::WriteSandboxFile(
            "site/news.html",
            indexedDbMegabytes > 0
                ? FillPage("record.slice()", indexedDbMegabytes, 1024, "/news-stored", false, local)
                : "<!DOCTYPE html><html><body><script>" + local +
                      "fetch('/news-stored?bytes=0');</script></body></html>");
        velmora::test::WriteSandboxFile(
            "site/news-read.html",
            "<!DOCTYPE html><html><body><script>"
            "const report = (bytes) => fetch('/news-read?mark=' + localStorage.getItem('mark') + '&text=' +"
            "  (localStorage.getItem('text') || '').length + '&bytes=' + bytes);"
            "if (" +
                std::to_string(indexedDbMegabytes) +
                " == 0) report(0); else {"
                "  const open = indexedDB.open('fill', 1);"
                "  open.onupgradeneeded = () => open.result.createObjectStore('records');"
                "  open.onsuccess = () => {"
                "    const all = open.result.transaction('records').objectStore('records').getAll();"
                "    all.onsuccess = () => report(all.result.reduce((sum, r) => sum + r.byteLength, 0));"
                "  };"
                "}</script></body></html>");
        ShowServed(Rect{100, 100, 500, 400}, Rect{10, 10, 210, 110}, "/news.html");
        ASSERT_EQ(BytesReported(WaitForRequest(*server, "/news-stored")),
                  uint64_t(newsMegabytes) * kMegabyte);
    }
    // A server of the same pages on the loopback address 127.0.0.<last>.
    velmora::test::LoopbackServer& OtherSite(int last) {
        others.push_back(
            std::make_unique<velmora::test::LoopbackServer>(velmora::test::SandboxDir() / "site"));
        EXPECT_NE(others.back()->Start(0, "127.0.0." + std::to_string(last)), 0);
        return *others.back();
    }
    void ExpectTheNewsKeptEverything() {
        ASSERT_TRUE(WaitForALookAtTheSiteStorage());
        EXPECT_EQ(LoggedWith("127.0.0.1 ("), 0u) << "the news site's data was dropped";
        ASSERT_TRUE(LoadPage(served, server->Url("/news-read.html")));
        const std::string read = WaitForRequest(*server, "/news-read", std::chrono::seconds(20));
        EXPECT_NE(read.find("mark=kept"), std::string::npos) << read;
        EXPECT_NE(read.find("text=524288"), std::string::npos) << read;
        EXPECT_EQ(BytesReported(read), uint64_t(newsMegabytes) * kMegabyte) << read;
        EXPECT_TRUE(
            test::PumpUntil([] { return SiteStorageBytes() <= 50 * kMegabyte; }, std::chrono::seconds(10)))
            << SiteStorageBytes() << " bytes kept";
    }

    int newsMegabytes = 0;
    std::vector<std::unique_ptr<velmora::test::LoopbackServer>> others;
};

TEST_F(SiteStorageTest, ACrossOriginFramesBlobsCostTheNewsPageNothingAndStayInTheCacheFolder) {
    ShowNews();
    // The banner (of the news site too) holds a frame of another site, which puts Blobs into its
    // IndexedDB: the browser holds it in memory, with the Blobs in its temporary files.
    velmora::test::LoopbackServer& other = OtherSite(2);
    velmora::test::WriteSandboxFile("site/blobs.html",
                                    FillPage("new Blob([record])", 30, 10 * 1024, "/flooded", true));
    velmora::test::WriteSandboxFile("site/banner.html", "<!DOCTYPE html><html><body><iframe src=\"" +
                                                            other.Url("/blobs.html") +
                                                            "\"></iframe></body></html>");
    HWND banner = Open(top->hwnd, Rect{250, 10, 390, 110}, server->Url("/banner.html"));
    ShowWindow(banner, SW_SHOW);
    // At every half second of the flood the storage stays below twice the cap.
    uint64_t most = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (Requested(other, "/flooded").empty() && std::chrono::steady_clock::now() < end) {
        test::PumpUntil([] { return false; }, std::chrono::milliseconds(500));
        most = std::max(most, SiteStorageBytes());
    }
    ASSERT_FALSE(Requested(other, "/flooded").empty()) << "the frame never finished";
    EXPECT_LT(most, 100 * kMegabyte);
    ASSERT_TRUE(test::PumpUntilBrowser([] { return LoggedWith("the data of 127.0.0.2 (") >= 1; }));
    ExpectTheNewsKeptEverything();
    EXPECT_EQ(BlobsOutsideTheCache(), std::vector<std::string>{});
}

TEST_F(SiteStorageTest, AnotherPagesRecordsCostTheNewsPageNothing) {
    ShowNews();
    // The other page stores records until its quota refuses them.
    velmora::test::WriteSandboxFile("site/records.html", FillPage("record.slice()", 60, 1024, "/filled"));
    velmora::test::LoopbackServer& other = OtherSite(2);
    HWND page = Open(top->hwnd, Rect{250, 10, 390, 110}, other.Url("/records.html"));
    ShowWindow(page, SW_SHOW);
    ASSERT_FALSE(WaitForRequest(other, "/filled", std::chrono::seconds(60)).empty());
    ExpectTheNewsKeptEverything();
}

TEST_F(SiteStorageTest, ManySmallSitesGoOldestFirstAndTheNewsPageKeepsItsOwn) {
    // The news page holds more than any other site: 8 MB of records besides its local storage.
    ShowNews(8);
    // The banner walks twelve other sites, each storing 6 MB: 80 MB in all.
    velmora::test::WriteSandboxFile("site/six.html", FillPage("record.slice()", 6, 1024, "/six"));
    HWND banner = Open(top->hwnd, Rect{250, 10, 390, 110}, server->Url("/news-read.html"));
    ShowWindow(banner, SW_SHOW);
    for (int last = 2; last <= 13; ++last) {
        velmora::test::LoopbackServer& other = OtherSite(last);
        ASSERT_TRUE(LoadPage(banner, other.Url("/six.html")));
        ASSERT_EQ(BytesReported(WaitForRequest(other, "/six", std::chrono::seconds(60))), 6 * kMegabyte)
            << "127.0.0." << last;
    }
    ASSERT_TRUE(test::PumpUntilBrowser([] { return SiteStorageBytes() <= 50 * kMegabyte; }));
    ExpectTheNewsKeptEverything();
    // The sites that wrote first went first; the newest kept theirs.
    EXPECT_GE(LoggedWith("127.0.0.2 ("), 1u);
    for (const char* newest : {"127.0.0.12 (", "127.0.0.13 ("}) {
        EXPECT_EQ(LoggedWith(newest), 0u) << newest;
    }
}

// What the two tests below leave unchecked where they cannot run: BrowserTempFolder's tests check
// the folder the browser is given, these that the browser itself writes there.
constexpr const char* kUntestedHere =
    "that the browser's temporary files never go to the user's TMPDIR went untested with the browser "
    "itself on this machine";

// The browser starts after a run left a file that cannot be removed in its temporary folder.
class StuckTempFolderTest : public SiteStorageTest {
protected:
    void SetUp() override {
        stuck = std::make_unique<test::ImmutableFile>("launcher/cache/tmp/deeper/stuck");
        if (!stuck->Marked()) {
            GTEST_SKIP() << "no immutable files here: " << kUntestedHere;
        }
        SiteStorageTest::SetUp();
    }
    std::unique_ptr<test::ImmutableFile> stuck;
};

TEST_F(StuckTempFolderTest, AFramesBlobsStayInTheCacheFolderAndCountThere) {
    ShowNews();
    velmora::test::WriteSandboxFile("site/blobs.html",
                                    FillPage("new Blob([record])", 10, 10 * 1024, "/flooded", true));
    velmora::test::WriteSandboxFile("site/banner.html", "<!DOCTYPE html><html><body><iframe src=\"" +
                                                            OtherSite(2).Url("/blobs.html") +
                                                            "\"></iframe></body></html>");
    ASSERT_TRUE(LoadPage(served, server->Url("/banner.html")));
    ASSERT_FALSE(WaitForRequest(*others.back(), "/flooded").empty());
    EXPECT_EQ(BlobsOutsideTheCache(), std::vector<std::string>{});
    EXPECT_TRUE(LoggedWith("the data of 127.0.0.2 (") >= 1) << "the Blobs were not counted";
    EXPECT_TRUE(std::filesystem::exists(CacheDir() / "tmp" / "deeper" / "stuck"));
}

// The launcher folder's "cache" is a read-only mount whose "tmp" holds what a run left: no
// temporary folder can be made there. The mount is made in a mount namespace of this process's
// own, before the browser's thread and processes start, so that they see it too.
class ReadOnlyCacheTest : public WebKitBrowserTest {
protected:
    void SetUp() override {
        velmora::test::WriteSandboxFile("launcher/cache/tmp/Blob-left", "left");
        const std::string cache = CacheDir().string();
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(cache.c_str(), cache.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            GTEST_SKIP() << "no mount of its own here (" << std::strerror(errno) << "): " << kUntestedHere;
        }
        mounted = true;
        ASSERT_EQ(mount(nullptr, cache.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
        WebKitBrowserTest::SetUp();
    }
    void TearDown() override {
        if (mounted) {
            umount2(CacheDir().c_str(), MNT_DETACH);
        }
    }
    bool mounted = false;
};

TEST_F(ReadOnlyCacheTest, AFramesBlobsGoNowhereAndTheLogSaysWhy) {
    velmora::test::LoopbackServer other(velmora::test::SandboxDir() / "site");
    ASSERT_NE(other.Start(0, "127.0.0.2"), 0);
    velmora::test::WriteSandboxFile("site/blobs.html",
                                    FillPage("new Blob([record])", 10, 10 * 1024, "/flooded", true));
    velmora::test::WriteSandboxFile("site/banner.html", "<!DOCTYPE html><html><body><iframe src=\"" +
                                                            other.Url("/blobs.html") +
                                                            "\"></iframe></body></html>");
    ShowServed(Rect{100, 100, 500, 400}, Rect{10, 10, 210, 110}, "/banner.html");
    ASSERT_FALSE(WaitForRequest(other, "/flooded").empty()) << "the frame never finished";
    EXPECT_TRUE(Saw(Kind::LoadEnd)) << "the page did not show";
    EXPECT_EQ(BlobsOutsideTheCache(), std::vector<std::string>{});
    EXPECT_TRUE(LoggedOnce("the pages run without temporary files"));
    EXPECT_EQ(velmora::test::ReadWholeFile(CacheDir() / "tmp" / "Blob-left"), "left");
}

// The launcher folder's "cache" is a link to another program's folder.
class LinkedCacheTest : public WebKitBrowserTest {
protected:
    void SetUp() override {
        for (const char* file : {"cookies.sqlite", "tmp/keep.txt", "storage/x.txt"}) {
            velmora::test::WriteSandboxFile(std::string("elsewhere/") + file, file);
        }
        std::filesystem::create_directories(LauncherDir());
        std::filesystem::create_directory_symlink(Outside(), CacheDir());
        WebKitBrowserTest::SetUp();
    }
    static std::filesystem::path Outside() { return velmora::test::SandboxDir() / "elsewhere"; }
};

TEST_F(LinkedCacheTest, TheBrowserKeepsItsDataInARealFolderAndLeavesTheLinksTargetAlone) {
    ShowScriptPage("login.html",
                   "document.cookie = 'velmoralogin=kept; max-age=86400; path=/';"
                   "localStorage.setItem('mark', 'kept'); fetch('/stored');");
    ASSERT_FALSE(WaitForRequest(*server, "/stored", std::chrono::seconds(60)).empty());
    EXPECT_TRUE(test::PumpUntilBrowser([&] {
        return velmora::test::ReadWholeFile(CacheDir() / "cookies.sqlite").find("velmoralogin") !=
               std::string::npos;
    }));
    EXPECT_FALSE(std::filesystem::is_symlink(CacheDir()));
    // Nothing was written, moved or deleted there.
    std::vector<std::string> outside;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Outside())) {
        if (entry.is_regular_file()) {
            const std::string name = entry.path().lexically_relative(Outside()).string();
            outside.push_back(name +
                              (velmora::test::ReadWholeFile(entry.path()) == name ? "" : " (changed)"));
        }
    }
    std::sort(outside.begin(), outside.end());
    EXPECT_EQ(outside, (std::vector<std::string>{"cookies.sqlite", "storage/x.txt", "tmp/keep.txt"}));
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
    ShowScriptPage("many.html",
                   "const set = (prefix, count) => { for (let i = 0; i < count; i++)"
                   "  document.cookie = prefix + String(i).padStart(3, '0') + '=v; max-age=86400; path=/'; };"
                   "set('old', 100); setTimeout(() => set('new', 300), 1500);");
    // The page has set them all.
    const auto store = CacheDir() / "cookies.sqlite";
    ASSERT_TRUE(test::PumpUntilBrowser(
        [&] { return velmora::test::ReadWholeFile(store).find("new299") != std::string::npos; }));
    EXPECT_EQ(WaitForCookiesSent(served, *server, "/report.html", 180), Names("new", 120, 299));

    EXPECT_TRUE(LoggedOnce("cookies beyond 180 a host"));
}

TEST_F(WebKitBrowserTest, TheStoreAnEarlierRunLeftOverfullIsTrimmedAtTheStart) {
    // 3,500 cookies of 20 other hosts, then 400 of the page's own: 3,900 in a store of 4 MB.
    const auto store = CacheDir() / "cookies.sqlite";
    std::filesystem::create_directories(store.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, (std::string(test::kCreateCookieTable) + "BEGIN").c_str(), nullptr, nullptr,
                           nullptr),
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
    ShowScriptPage("login.html", "document.cookie = 'velmoralogin=kept; max-age=86400; path=/';");
    const auto store = CacheDir() / "cookies.sqlite";
    EXPECT_TRUE(test::PumpUntilBrowser([&] {
        return std::filesystem::exists(store) &&
               velmora::test::ReadWholeFile(store).find("velmoralogin") != std::string::npos;
    })) << "no lasting cookie store in the cache folder";
}

TEST_F(WebKitBrowserTest, ACookiePastFourKilobytesIsNotKept) {
    // A megabyte each: every request of the page would carry them all.
    ShowScriptPage("big.html",
                   "for (let i = 0; i < 20; i++)"
                   "  document.cookie = 'big' + i + '=' + 'z'.repeat(1e6) + '; max-age=31536000; path=/';"
                   "document.cookie = 'small=kept; max-age=31536000; path=/';");
    // The page has set them, and the large ones are gone from the browser and its store.
    const auto store = CacheDir() / "cookies.sqlite";
    // Twenty megabytes pass through the browser's processes: a loaded machine takes its time.
    ASSERT_TRUE(test::PumpUntil([] { return LoggedWith("4096 bytes each") >= 1; }, std::chrono::seconds(60)));
    EXPECT_TRUE(test::PumpUntil([&] { return std::filesystem::file_size(store) < 1000 * 1000; },
                                std::chrono::seconds(60)))
        << std::filesystem::file_size(store) << " bytes in the store";
    // The page's requests carry the small one alone.
    EXPECT_EQ(WaitForCookiesSent(served, *server, "/report.html", 1), std::vector<std::string>{"small"});
    EXPECT_TRUE(LoggedOnce("4096 bytes each"));
}

// The network process's use of a core over `span`, in percent; -1 when it cannot be read.
double NetworkProcessLoad(std::chrono::milliseconds span) {
    const auto ticks = [](const std::string& pid) -> long long {
        std::ifstream stat("/proc/" + pid + "/stat");
        const std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = content.rfind(')');
        if (close == std::string::npos) {
            return -1;
        }
        std::istringstream fields(content.substr(close + 2));
        std::string field;
        long long used = 0;
        for (int number = 3; number <= 15 && fields >> field; ++number) {
            used += number >= 14 ? std::stoll(field) : 0;  // user and system time
        }
        return used;
    };
    const std::vector<std::string> processes = test::DescendantsNamed("WebKitNetworkProcess");
    if (processes.size() != 1) {
        return -1;
    }
    const long long before = ticks(processes[0]);
    test::PumpUntil([] { return false; }, span);
    const long long after = ticks(processes[0]);
    if (before < 0 || after < 0) {
        return -1;
    }
    return 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) /
           (static_cast<double>(span.count()) / 1000.0);
}

// Whether this process has `file` open (the browser's window process must leave the cookie store
// to the network process).
bool OpenHere(const std::filesystem::path& file) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) == file) {
            return true;
        }
    }
    return false;
}

// The names in a copy of the store (read without taking the browser's lock); empty when the copy
// failed (the browser shrank the file meanwhile).
std::vector<std::string> StoredCookieNames(const std::filesystem::path& store) {
    const std::filesystem::path copy = velmora::test::SandboxDir() / "store-copy.sqlite";
    std::vector<std::string> names;
    std::error_code error;
    if (!std::filesystem::copy_file(store, copy, std::filesystem::copy_options::overwrite_existing, error)) {
        return names;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT name FROM moz_cookies", -1, &select, nullptr) == SQLITE_OK) {
        while (sqlite3_step(select) == SQLITE_ROW) {
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(WebKitBrowserTest, AFloodOfCookiesIsOverWithinAMinute) {
    // 5,000 cookies of 4 KB in one load, each for a path of its own: 20 MB. The browser stores
    // each cookie as it comes and looks at all a host's cookies for each: the page's own request
    // comes through once the browser has taken them all.
    ShowScriptPage("flood.html",
                   "const value = 'z'.repeat(4000);"
                   "for (let i = 0; i < 5000; i++)"
                   "  document.cookie = 'f' + i + '=' + value + '; max-age=86400; path=/p' + i;"
                   "fetch('/flooded');");
    const auto store = CacheDir() / "cookies.sqlite";
    // From the moment the browser has the store (its views exist), this process leaves it alone.
    bool openedHere = false;
    const auto watchStore = [&] { openedHere = openedHere || (Saw(Kind::Created) && OpenHere(store)); };
    // A loaded machine gives the browser's processes little time: the limits are for such a one.
    ASSERT_TRUE(test::PumpUntil([&] { return watchStore(), !Requested(*server, "/flooded").empty(); },
                                std::chrono::seconds(150)));
    // The page's newest 180 are kept, and the store comes to hold just those: no change was lost.
    std::vector<std::string> newest;
    for (int i = 4820; i < 5000; ++i) {
        newest.push_back("f" + std::to_string(i));
    }
    std::vector<std::string> stored;
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < settled && stored != newest) {
        test::PumpUntil([&] { return watchStore(), false; }, std::chrono::seconds(1));
        stored = StoredCookieNames(store);
    }
    EXPECT_EQ(stored, newest);
    EXPECT_LE(std::filesystem::file_size(store), 1 * kMegabyte);
    // Then the browser rests.
    const double load = NetworkProcessLoad(std::chrono::seconds(2));
    EXPECT_GE(load, 0);
    EXPECT_LT(load, 10) << "percent of a core";
    EXPECT_FALSE(openedHere) << "the window's process read the store while the browser wrote it";
    // Nothing follows the flood: what was held back is written when its minute ends all the same.
    const auto firstLine = TimesLoggedWith("cookies beyond");
    ASSERT_FALSE(firstLine.empty());
    EXPECT_TRUE(test::PumpUntil(
        [] { return CookiesLoggedDropped() >= 4820; },
        std::chrono::duration_cast<std::chrono::milliseconds>(firstLine[0] + std::chrono::seconds(75) -
                                                              std::chrono::steady_clock::now())))
        << CookiesLoggedDropped() << " cookies dropped in the log";
}

TEST_F(WebKitBrowserTest, AfterARestartTheCookiesSetFirstGoFirstWhicheverHostHoldsThem) {
    // What an earlier run left: 25 hosts of 120 cookies each, 3,000 in all, host by host.
    const auto store = CacheDir() / "cookies.sqlite";
    std::filesystem::create_directories(store.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     (std::string(test::kCreateCookieTable) +
                      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
                      "INSERT INTO moz_cookies SELECT NULL, printf('h%02dc%03d', i / 120, i % 120), 'v', "
                      "printf('h%02d.example', i / 120), '/', strftime('%s', 'now') + 86400, NULL, 0, 0, 0 "
                      "FROM n;")
                         .c_str(),
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    // Then a page of a host of its own sets 120: the 120 set first go, those of h00.
    ShowScriptPage("own.html",
                   "for (let i = 0; i < 120; i++)"
                   "  document.cookie = 'own' + String(i).padStart(3, '0') + '=v; max-age=86400; path=/';");
    std::vector<std::string> expected = Names("own", 0, 119);
    for (int host = 1; host < 25; ++host) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "h%02dc", host);
        const std::vector<std::string> names = Names(prefix, 0, 119);
        expected.insert(expected.end(), names.begin(), names.end());
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> stored;
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < settled && stored != expected) {
        test::PumpUntil([] { return false; }, std::chrono::milliseconds(500));
        stored = StoredCookieNames(store);
    }
    std::vector<std::string> lost;
    std::set_difference(expected.begin(), expected.end(), stored.begin(), stored.end(),
                        std::back_inserter(lost));
    EXPECT_EQ(stored.size(), 3000u);
    EXPECT_TRUE(lost.empty()) << lost.size() << " lost, the first " << lost.front();
}

TEST_F(WebKitBrowserTest, ACookieWhosePathPassesOneKilobyteIsNotKept) {
    ShowScriptPage("paths.html",
                   "document.cookie = 'long=v; max-age=86400; path=/' + 'p'.repeat(100000);"
                   "document.cookie = 'edge=v; max-age=86400; path=/' + 'p'.repeat(1023);"
                   "document.cookie = 'small=kept; max-age=86400; path=/';"
                   "fetch('/set');");
    ASSERT_FALSE(WaitForRequest(*server, "/set", std::chrono::seconds(30)).empty());
    const auto store = CacheDir() / "cookies.sqlite";
    const std::vector<std::string> kept{"edge", "small"};
    std::vector<std::string> stored;
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < settled && stored != kept) {
        test::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
        stored = StoredCookieNames(store);
    }
    EXPECT_EQ(stored, kept);
    EXPECT_TRUE(LoggedOnce("1024 bytes of domain or path"));
}

TEST_F(WebKitBrowserTest, ALinkInPlaceOfTheCookieStoreIsReplacedNotFollowed) {
    // A store of another program's, with 400 cookies of this host: more than the limits keep.
    const std::filesystem::path outside = velmora::test::SandboxDir() / "elsewhere" / "cookies.sqlite";
    std::filesystem::create_directories(outside.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(outside.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           (std::string(test::kCreateCookieTable) +
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                            "INSERT INTO moz_cookies SELECT NULL, 'theirs' || i, 'v', '127.0.0.1', '/', "
                            "strftime('%s', 'now') + 86400, NULL, 0, 0, 0 FROM n;")
                               .c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string before = velmora::test::ReadWholeFile(outside);
    std::filesystem::create_directories(CacheDir());
    std::filesystem::create_symlink(outside, CacheDir() / "cookies.sqlite");
    ShowScriptPage("login.html", "document.cookie = 'velmoralogin=kept; max-age=86400; path=/';");
    const auto store = CacheDir() / "cookies.sqlite";
    EXPECT_TRUE(test::PumpUntilBrowser(
        [&] { return velmora::test::ReadWholeFile(store).find("velmoralogin") != std::string::npos; }));
    EXPECT_FALSE(std::filesystem::is_symlink(store));
    EXPECT_EQ(velmora::test::ReadWholeFile(outside), before) << "the link's target was written";
}

TEST_F(WebKitBrowserTest, TheWebProcessesSeeTheBridgeModuleAloneNeverTheLauncherFolder) {
    const webkit::SandboxCheck sandbox = webkit::CheckWebProcessSandbox();
    if (!sandbox.usable) {
        GTEST_SKIP() << "this machine cannot start WebKit's sandbox (" << sandbox.reason << ")";
    }
    ShowScriptPage("login.html", "document.cookie = 'velmoralogin=secret; max-age=86400; path=/';");
    // The bridge speaks from inside the sandbox; the page's login is stored.
    ASSERT_TRUE(test::PumpUntilBrowser([&] { return Saw(Kind::Message); }));
    ASSERT_TRUE(test::PumpUntilBrowser([&] {
        return velmora::test::ReadWholeFile(CacheDir() / "cookies.sqlite").find("velmoralogin") !=
               std::string::npos;
    }));
    const std::vector<std::string> processes = test::DescendantsNamed("WebKitWebProcess");
    ASSERT_FALSE(processes.empty());
    for (const std::string& pid : processes) {
        const std::filesystem::path root = "/proc/" + pid + "/root";
        for (const std::filesystem::path& secret :
             {LauncherDir() / "launcher.ini", LauncherDir() / "Launch.log", CacheDir() / "cookies.sqlite",
              LauncherDir() / "DocumentLoadedExtension.so"}) {
            std::error_code error;
            EXPECT_FALSE(std::filesystem::exists(root / secret.relative_path(), error))
                << "web process " << pid << " sees " << secret;
        }
        // The module it loaded lies elsewhere.
        const std::string maps = velmora::test::ReadWholeFile("/proc/" + pid + "/maps");
        EXPECT_NE(maps.find("DocumentLoadedExtension.so"), std::string::npos);
        EXPECT_EQ(maps.find(LauncherDir().string()), std::string::npos);
    }
}

TEST_F(WebKitBrowserTest, ARefusalInASlowSteadyRhythmIsLoggedOnce) {
    velmora::test::WriteSandboxFile("site/payload.bin", std::string(4096, 'p'));
    // A download every 1.1 seconds, six times.
    ShowScriptPage("steady.html",
                   "let left = 6;"
                   "const save = () => {"
                   "  const a = document.createElement('a'); a.href = 'payload.bin?' + left;"
                   "  a.download = 'x.bin'; document.body.appendChild(a); a.click();"
                   "  if (--left > 0) setTimeout(save, 1100); else setTimeout(() => fetch('/done'), 1100);"
                   "};"
                   "save();");
    ASSERT_FALSE(WaitForRequest(*server, "/done", std::chrono::seconds(30)).empty());
    EXPECT_TRUE(LoggedOnce("download was cancelled"));
}

}  // namespace
}  // namespace plat
