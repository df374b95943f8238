#pragma once
// The display host: what shows top-level windows on a screen. The layer works the same with no
// host installed (no display): windows still paint into their images and take input that tests
// inject. A host learns of window changes through the layer and must never call a window
// procedure itself; it posts input (Input.h) to the owning threads.
// InstallDisplayHost and StartDisplayHost are for the program's main thread at start-up and end.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowObserver.h"

namespace plat {

class DisplayHost {
public:
    virtual ~DisplayHost() = default;
    // A window changed (called on the changing thread; queue and return).
    virtual void OnWindowChange(HWND hwnd, observer::Change change) = 0;
    // A window finished painting `area` (pixels of the top-level window) of the top-level's image;
    // called on the painting thread, which must not be held up: copy the pixels and return.
    virtual void OnPainted(HWND topLevel, const Image& image, const Rect& area) = 0;
    // The left button went down on a caption area of the top-level window: move it with the mouse.
    virtual void BeginDrag(HWND topLevel) = 0;
    // Removes everything the host shows; no call comes after.
    virtual void Shutdown() = 0;

    // For tests, answered by the host's thread (the caller waits): what the screen shows of a
    // top-level window, read back from the display server.
    struct Presentation {
        bool shown = false;
        Rect screenRect;
        std::vector<Rect> shape;  // the window's shape in its own pixels; empty when unshaped
    };
    virtual bool Describe(HWND topLevel, Presentation& presentation) = 0;
    virtual COLORREF ScreenPixel(Point screen) = 0;

    // Presentations of the shell objects (TrayIcon.h, FolderDialog.h, PopupMenu.h), where the
    // desktop offers them. Each is called on the object's thread and must not block; answers come
    // back through `done`, on the host's thread.
    virtual void ShowTrayIcon(HWND owner, uint32_t id, const Image& icon, const std::wstring& tip) = 0;
    virtual void RemoveTrayIcon(HWND owner, uint32_t id) = 0;
    // `done(false, ...)` when the user cancelled or no dialog could be shown.
    virtual void ChooseFolder(HWND owner,
                              std::function<void(bool chosen, const std::string& utf8Path)> done) = 0;
    struct MenuEntry {
        uint32_t id = 0;
        std::string utf8Text;  // empty: a separator
    };
    // `done(0)` when the menu was dismissed.
    virtual void PopupMenu(Point screen, const std::vector<MenuEntry>& entries,
                           std::function<void(uint32_t id)> done) = 0;

    // Read from the display server on the host's thread (the caller waits); false when unknown.
    // The screen's work area (without the desktop's panels), and where the pointer is.
    virtual bool WorkArea(Rect& area) {
        (void)area;
        return false;
    }
    virtual bool PointerPosition(Point& screen) {
        (void)screen;
        return false;
    }
    // Whether a notification area shows the tray icon (TrayIcon.h); a host without one says false.
    virtual bool TrayIconShown(HWND owner, uint32_t id) {
        (void)owner;
        (void)id;
        return true;
    }
};

// Installs the host (nullptr removes and shuts down the current one).
void InstallDisplayHost(std::unique_ptr<DisplayHost> host);
DisplayHost* CurrentDisplayHost();

// The screen's work area (SystemParametersInfo SPI_GETWORKAREA): the display host's, else the
// fixed 1920 x 1080 screen that windows are laid out on without a display.
Rect GetWorkArea();
inline constexpr Rect kScreenWithoutDisplay{0, 0, 1920, 1080};

// In the library plat_ui_gtk, which programs that show windows link (the rest of the layer needs
// no GTK): starts the GTK host (X11) on a thread of its own when a display is reachable, and installs it;
// false (and no host) when there is none. Starting again while it runs does nothing.
// GTK stays initialised on its thread for the life of the process.
bool StartDisplayHost();
// Removes the host's windows and uninstalls it.
void StopDisplayHost();

// Set (to any text) for a run without a screen on purpose: the programs' windows are drawn off
// screen and shown nowhere, as tests of the programs' logic run them.
inline constexpr const char* kHeadlessVariable = "VELMORA_HEADLESS";
// In plat_ui_gtk, for the entry of a program that needs a screen, before it does anything else:
// true when the display DISPLAY names can be opened, or the run is headless on purpose. Otherwise
// one line on standard error names what is missing, and the program ends with a non-zero code
// (kNoDisplayExitCode) instead of running unseen with nobody to close it.
bool RequireDisplay();
inline constexpr int kNoDisplayExitCode = 1;

// The image a top-level window has painted itself into (the null image for a child window or one
// never painted); shared, so copy it (Clone) before another thread uses it.
Image WindowImage(HWND topLevel);
// Writes the top-level window's image as PNG, painting pending areas first (owning thread).
bool ExportWindowPng(HWND topLevel, const std::string& path);

}  // namespace plat
