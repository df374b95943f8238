#pragma once
// Embedded web pages. A page is a child window of the layer (class kPageClass) that a browser
// backend (BrowserBackend.h) mirrors with a web view at the window's rectangle. It belongs to the
// thread that opened it and is driven like any child window: MoveWindow moves and sizes the view,
// ShowWindow shows and hides it, DestroyWindow closes it. A page is born hidden and stays hidden
// until it is shown itself; changes of its parent (moves, shows, disabling by a modal box) never
// show it. Without a backend a page is an empty child window that never hears from a view.
//
// What the view learns (its creation, the end of a load, a message from the page's script, its
// closing) reaches the page's handler on the page's own thread, through that thread's queue: the
// browser's thread only posts. A page that closes never ends the program or the browser.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/Window.h"

namespace plat {

inline constexpr const char* kPageClass = "VelmoraBrowserPage";

struct PageEvent {
    enum class Kind {
        Created,  // the view exists (the backend may wait for the top-level window's first show)
        LoadEnd,  // a load of the main frame ended, whatever its outcome (error pages included)
        Message,  // the page's script sent `name` with an optional text
        Closed,   // the view is gone; the last event of a page (or of one of its pop-ups)
    };
    Kind kind = Kind::Created;
    // From a pop-up window that the page opened (a top-level window of the backend's own, which
    // the layer does not know), not from the page's view. Pop-ups send no Created event.
    bool popup = false;
    int httpStatus = 0;               // LoadEnd: status of the main resource; 0 when there was no response
    std::string name;                 // Message: UTF-8
    std::optional<std::string> text;  // Message: UTF-8, when the message carries a text
};

// Called on the page's thread. It may destroy the page (no later event then reaches it).
using PageHandler = std::function<void(HWND page, const PageEvent& event)>;

// Opens a hidden page as a child of `parent` at `rect` (the parent's client pixels) and asks the
// backend to load `utf8Url` into it. Calling thread only. nullptr when the parent does not exist
// or the URL is not an absolute http, https or file URL.
[[nodiscard]] HWND OpenPage(HWND parent, const Rect& rect, const std::string& utf8Url, PageHandler handler);
// Loads another URL into the page; false when `page` is not a page or the URL is refused as above.
bool LoadPage(HWND page, const std::string& utf8Url);
bool IsPage(HWND hwnd);
// Whether OpenPage and LoadPage accept the URL: scheme http, https or file (any case), and a
// "//" authority part after it.
bool IsPageUrl(const std::string& utf8Url);

// The browser: WebKitGTK 4.1 on the display host's GTK thread, in a module of its own that only
// the processes that start it load (plat_ui_webkit_module, WebKitBrowser.bin).
struct BrowserSettings {
    std::string userAgent;  // the complete user-agent text of every request
    // Absolute; the browser's cache, site data and temporary files (its folder "tmp", emptied at
    // the start). Always a real folder: a link, a file or anything else in its place is replaced
    // (logged), a link's target left alone.
    std::string cacheFolder;
    // The host of the pages' own addresses: its site keeps its stored data whatever other sites
    // store, unless it alone passes the cap.
    std::string pagesHost;
    // Absolute; the web-process extension loaded into every page. The web processes see a copy of
    // it, alone in a folder of its own, and nothing of the folder it comes from.
    std::string bridgeModule;
    std::string moduleFile;  // absolute; the browser module
    // Called once, on the browser's thread, when the module does not load after all
    // (with the loader's reason); the pages then stay empty windows.
    std::function<void(const std::string& reason)> failed;
    // Called on the browser's thread, at most once a minute for each kind (each line says how many
    // events it stands for), for what the browser refused a page (a download, a response it cannot show, a
    // pop-up, cookies and site storage beyond their limits) and when the web processes run without a sandbox
    // (may be empty).
    std::function<void(const std::string& line)> log;
    // Called on the browser's thread after each look at the pages' site storage, with the bytes it
    // found (so that tests can wait for one; may be empty).
    std::function<void(uint64_t bytes)> siteStorageLooked;
};
// Starts the display host when it is not running and installs the browser backend at once; the
// module loads and makes the process's one web context with the settings meanwhile (cookies at
// most 4,096 bytes each, 180 a host and 3,000 in all; site storage at most 50 MB, an excess
// dropped for other sites than the pages' own, least recently used first; the web-process sandbox
// on where the system can start it), and pages opened before it is ready get their views when it
// is. Accelerated compositing and the DMA-BUF renderer are switched off unless the environment
// already chooses (WEBKIT_DISABLE_COMPOSITING_MODE, WEBKIT_DISABLE_DMABUF_RENDERER), so pages draw
// on any X server, and TMPDIR names a folder of the cache folder for the browser's processes,
// never the user's (MoveLibrariesTempFolder; "tmp", or another when it cannot be emptied, or no
// folder at all, logged); call it before other threads read the environment. Once per process:
// later calls change nothing and answer as the first did. False, with no backend, when there is no
// module file or no display, or the cache folder cannot be made a real folder; `why`, when given,
// then says which ("no WebKitBrowser.bin", "no display", or what stands at the cache folder).
bool StartBrowserHost(const BrowserSettings& settings, std::string* why = nullptr);

}  // namespace plat
