// What the window manager and the desktop learn of the layer's top-level windows: title and icons
// for the task bar, keep-above for topmost windows, boxes kept above their owner; and what the
// host reads back from the display: the work area, the pointer, whether a tray icon is embedded.
#include <utility>

#include "platform/base/Text.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Icons.h"
#include "platform/ui/gtk/GtkDisplayHost.h"

namespace plat::gtkhost {

// Touches no GTK object: it reads the layer's own window state into plain values, which ApplyHints
// turns into GTK calls. The icons are carried as handles and not yet as pictures.
GtkDisplayHost::Hints GtkDisplayHost::HintsOf(HWND hwnd) {
    Hints hints;
    hints.title = WideToUtf8(GetWindowText(hwnd));
    hints.bigIcon = GetWindowIcon(hwnd, ICON_BIG);
    hints.smallIcon = GetWindowIcon(hwnd, ICON_SMALL);
    hints.topmost = (GetWindowExStyle(hwnd) & WS_EX_TOPMOST) != 0;
    if (HWND owner = GetDialogOwner(hwnd)) {
        // ApplyHints looks this window up among the shown ones to find its GTK window, so an owner
        // that is a child window is replaced by its top-level one.
        hints.owner = GetTopLevel(owner);
    }
    return hints;
}

void GtkDisplayHost::ApplyHints(const std::shared_ptr<Shown>& shown, const Hints& hints) {
    GtkWindow* window = GTK_WINDOW(shown->window);
    gtk_window_set_title(window, hints.title.c_str());
    // The pictures are converted only when the icons change, not on every move.
    if (shown->appliedIcons != std::make_pair(hints.bigIcon, hints.smallIcon)) {
        // Stored before the conversion, so a pair of icons that yields no picture is not converted
        // again on each call. The comparison is by handle alone.
        shown->appliedIcons = std::make_pair(hints.bigIcon, hints.smallIcon);
        GList* pictures = nullptr;
        for (HICON icon : {hints.bigIcon, hints.smallIcon}) {
            for (const Image& image : IconImages(icon)) {
                if (GdkPixbuf* pixbuf = PixbufOf(image)) {
                    pictures = g_list_append(pictures, pixbuf);
                }
            }
        }
        gtk_window_set_icon_list(window, pictures);
        // GTK takes its own references to the pictures, so the list and the references it holds
        // are released here.
        g_list_free_full(pictures, g_object_unref);
    }
    gtk_window_set_keep_above(window, hints.topmost ? TRUE : FALSE);
    // An owner that is not shown, or has no GTK window yet, gives a null parent, which also undoes
    // a relation set by an earlier call.
    std::shared_ptr<Shown> owner = hints.owner != nullptr ? Find(hints.owner) : nullptr;
    gtk_window_set_transient_for(window, owner && owner->window ? GTK_WINDOW(owner->window) : nullptr);
}

// Waits for the GTK thread's answer; `area` keeps its old value when the result is false.
bool GtkDisplayHost::WorkArea(Rect& area) {
    auto answer = OnGtkThreadAndWait<std::pair<bool, Rect>>([] {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
        // GDK may name no primary monitor, as on Wayland; the first monitor then stands in.
        if (monitor == nullptr && display != nullptr && gdk_display_get_n_monitors(display) > 0) {
            monitor = gdk_display_get_monitor(display, 0);
        }
        if (monitor == nullptr) {
            return std::make_pair(false, Rect{});
        }
        GdkRectangle r;
        gdk_monitor_get_workarea(monitor, &r);
        // GDK gives a position and a size, Rect takes edges: 1920 x 1053 at (0, 27) becomes {0,
        // 27, 1920, 1080}.
        return std::make_pair(true, Rect{r.x, r.y, r.x + r.width, r.y + r.height});
    });
    if (answer.first) {
        area = answer.second;
    }
    return answer.first;
}

bool GtkDisplayHost::PointerPosition(Point& screen) {
    auto answer = OnGtkThreadAndWait<std::pair<bool, Point>>([] {
        GdkDisplay* display = gdk_display_get_default();
        GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (pointer == nullptr) {
            return std::make_pair(false, Point{});
        }
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return std::make_pair(true, Point{x, y});
    });
    if (answer.first) {
        screen = answer.second;
    }
    return answer.first;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
bool GtkDisplayHost::TrayIconShown(HWND owner, uint32_t id) {
    return OnGtkThreadAndWait<bool>([this, owner, id] {
        // Looked up inside the task, so that the map is read on the GTK thread. An unknown icon
        // and one that no tray has embedded both give false.
        auto found = trayIcons_.find(std::make_pair(owner, id));
        return found != trayIcons_.end() && gtk_status_icon_is_embedded(GTK_STATUS_ICON(found->second));
    });
}
G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace plat::gtkhost
