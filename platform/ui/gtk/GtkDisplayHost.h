#pragma once
// Internal to plat_ui_gtk: the GTK display host, split over GtkDisplayHost.cpp (windows) and
// GtkShellPresentations.cpp (tray icons, folder browser, menus). GTK runs on one thread of its own;
// every GTK call happens there, queued with OnGtkThread.
#include <gtk/gtk.h>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/DisplayHost.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Region.h"

namespace plat::gtkhost {

// Runs `work` on the GTK thread.
void OnGtkThread(std::function<void()> work);

template <typename T>
T OnGtkThreadAndWait(std::function<T()> work) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> answer = promise->get_future();
    OnGtkThread([promise, work] { promise->set_value(work()); });
    return answer.get();
}

// GTK, started once on its own thread.

// A GDK picture of the image (a new reference), or nullptr for the null image.
GdkPixbuf* PixbufOf(const Image& image);
// Starts GTK on its thread once per process; false when there is no display.
bool GtkThreadStart();
// GTK thread only, before the window is first shown: the top-level window takes the screen's
// default visual (GtkScreenVisual.cpp).
void UseScreenDefaultVisual(GtkWidget* window);

class GtkDisplayHost : public DisplayHost {
public:
    void OnWindowChange(HWND hwnd, observer::Change change) override;
    void OnPainted(HWND topLevel, const Image& image, const Rect& area) override;
    void BeginDrag(HWND topLevel) override;
    void Shutdown() override;
    bool Describe(HWND topLevel, Presentation& presentation) override;
    // GTK thread only: the overlay that holds the top-level window's picture, where a browser
    // host adds its views (gtk_overlay_add_overlay, placed with margins); nullptr until the window
    // has been shown.
    GtkOverlay* OverlayOf(HWND topLevel);
    // GTK thread only: calls `ready` with the overlay once the top-level window has been shown
    // (at once when it has been); dropped when the window goes before.
    void WhenShown(HWND topLevel, std::function<void(GtkOverlay*)> ready);
    // GTK thread only: as WhenShown, but only after the window's next frame has gone to the X
    // server (one is asked for), when GTK is idle: for slow work that must not hold up what the
    // user sees first (GtkFrameWait.cpp).
    void WhenDrawn(HWND topLevel, std::function<void(GtkOverlay*)> ready);
    COLORREF ScreenPixel(Point screen) override;
    void ShowTrayIcon(HWND owner, uint32_t id, const Image& icon, const std::wstring& tip) override;
    void RemoveTrayIcon(HWND owner, uint32_t id) override;
    void ChooseFolder(HWND owner, std::function<void(bool, const std::string&)> done) override;
    void PopupMenu(Point screen, const std::vector<MenuEntry>& entries,
                   std::function<void(uint32_t)> done) override;
    bool WorkArea(Rect& area) override;
    bool PointerPosition(Point& screen) override;
    bool TrayIconShown(HWND owner, uint32_t id) override;

    // What the window manager is told of a top-level window (GtkWindowHints.cpp).
    struct Hints {
        std::string title;
        HICON bigIcon = nullptr;  // loaded icons live as long as the program
        HICON smallIcon = nullptr;
        bool topmost = false;
        HWND owner = nullptr;  // the top-level window a box is kept above
    };
    static Hints HintsOf(HWND hwnd);

private:
    // What the host keeps of one top-level window. `pixels` is shared with the GTK thread under
    // `pixelsMutex`; the widgets are touched on the GTK thread only.
    struct Shown {
        HWND hwnd = nullptr;
        std::mutex pixelsMutex;
        cairo_surface_t* pixels = nullptr;
        bool drawQueued = false;
        bool removed = false;  // GTK thread: the window is gone; nothing shows it again
        GtkWidget* window = nullptr;
        GtkWidget* area = nullptr;
        GtkWidget* overlay = nullptr;
        Rect rect;
        bool iconic = false;
        guint32 pressTime = 0;
        int pressRootX = 0, pressRootY = 0;
        std::pair<HICON, HICON> appliedIcons{nullptr, nullptr};  // big, small
        ~Shown() {
            if (pixels != nullptr) {
                cairo_surface_destroy(pixels);
            }
        }
    };
    struct Snapshot {
        Rect rect;
        bool visible = false;
        bool iconic = false;
        bool shaped = false;
        Region shape;
        Hints hints;
    };

    std::shared_ptr<Shown> Find(HWND hwnd) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = windows_.find(hwnd);
        return it == windows_.end() ? nullptr : it->second;
    }
    std::shared_ptr<Shown> FindOrAdd(HWND hwnd) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto& slot = windows_[hwnd];
        if (!slot) {
            slot = std::make_shared<Shown>();
            slot->hwnd = hwnd;
        }
        return slot;
    }
    void Apply(const std::shared_ptr<Shown>& shown, const Snapshot& snapshot);  // GTK thread
    void Remove(HWND hwnd);                                                     // GTK thread
    void CreateWidgets(const std::shared_ptr<Shown>& shown);                    // GTK thread
    void ApplyHints(const std::shared_ptr<Shown>& shown, const Hints& hints);   // GTK thread

    std::mutex mutex_;
    std::map<HWND, std::shared_ptr<Shown>> windows_;
    std::map<std::pair<HWND, uint32_t>, GObject*> trayIcons_;               // GTK thread only
    std::multimap<HWND, std::function<void(GtkOverlay*)>> waitingForShow_;  // GTK thread only
};

// The installed host when it is the GTK one, else nullptr.
GtkDisplayHost* CurrentGtkHost();

}  // namespace plat::gtkhost
