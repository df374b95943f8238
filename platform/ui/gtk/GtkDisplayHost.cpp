// The display host on GTK 3 and X11. GTK runs on a thread of its own for the life of the process;
// every GTK call happens there. The layer's threads only queue work for it (OnWindowChange) or
// copy pixels under a lock (OnPainted); input goes back to the owning threads as posted input.
#include "platform/ui/gtk/GtkDisplayHost.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <cairo.h>
#include <gdk/gdkx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/base/RetryWhileBusy.h"
#include "platform/ui/Input.h"

namespace plat {
namespace sanitizer {
void KeepSuppressions();
}

namespace gtkhost {

// Runs `work` on the thread that owns the default main context. From another thread it is queued
// and this returns at once; on the GTK thread itself GLib runs it before returning. The function
// lives on the heap because it can outlast the caller's frame, and the destroy callback frees it.
void OnGtkThread(std::function<void()> work) {
    auto* heap = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            // Makes the source run a single time; G_SOURCE_CONTINUE would repeat the work on each
            // turn of the loop.
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

namespace {

class GtkThread {
public:
    // Starts the GTK thread on the first call and waits until it has reported success or failure.
    // Later calls return the stored result, so a failed start is not tried again. Callers arriving
    // during the first start wait in call_once.
    static bool Start() {
        static std::once_flag once;
        static bool running = false;
        std::call_once(once, [] {
            sanitizer::KeepSuppressions();
            const char* display = std::getenv("DISPLAY");
            if (display == nullptr || *display == '\0') {
                // Leaves `running` false without starting a thread.
                return;
            }
            std::promise<bool> started;
            std::future<bool> ok = started.get_future();
            std::thread([&started] {
                gdk_set_allowed_backends("x11");
                // A busy X server may refuse a new client for a moment; a program that gave up
                // then would run with no windows at all.
                if (!RetryWhileBusy(20, std::chrono::milliseconds(100),
                                    [] { return gtk_init_check(nullptr, nullptr); })) {
                    // The program goes on without windows; say why, for whoever reads its output.
                    std::fprintf(stderr, "display host: cannot open the display %s (errno %d)\n",
                                 std::getenv("DISPLAY"), errno);
                    started.set_value(false);
                    return;
                }
                // This thread owns the default main context from before anyone can queue work:
                // g_main_context_invoke runs work at once on a caller that can acquire the
                // context, and GTK and WebKit must only ever run here.
                g_main_context_acquire(nullptr);
                // Reported after the context is acquired, so a caller that gets true can queue
                // work and be sure that it runs on this thread.
                started.set_value(true);
                gtk_main();
            }).detach();
            // Blocks until the thread has set the promise, which it does on both the failing and
            // the working path.
            running = ok.get();
        });
        return running;
    }
};

// Maps a GDK key to a Win32 virtual key, or 0 for a key the layer is not told about. Letters and
// digits share their codes with ASCII capitals and digits, so "a" is raised to "A" and gives 0x41,
// while "é" becomes "É", falls outside both ranges and gives 0.
WPARAM VirtualKeyOf(guint keyval) {
    switch (keyval) {
        case GDK_KEY_Escape:
            return VK_ESCAPE;
        case GDK_KEY_space:
            return VK_SPACE;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            return VK_RETURN;
        case GDK_KEY_Tab:
            return VK_TAB;
        case GDK_KEY_F4:
            return VK_F4;
    }
    guint32 c = gdk_keyval_to_unicode(gdk_keyval_to_upper(keyval));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return c;
    }
    return 0;
}

}  // namespace

bool GtkThreadStart() {
    return GtkThread::Start();
}

// Runs on the thread that made the change and touches no widget. It gathers the window's state
// into a snapshot and leaves it to Apply, or to Remove for a window that is going away, on the GTK
// thread.
void GtkDisplayHost::OnWindowChange(HWND hwnd, observer::Change change) {
    using observer::Change;
    if (change == Change::Destroying || change == Change::Destroyed) {
        if (Find(hwnd)) {
            OnGtkThread([this, hwnd] { Remove(hwnd); });
        }
        return;
    }
    // A created window waits for its Shown, new pixels come through OnPainted, and child windows
    // have no GTK window of their own.
    if (change == Change::Created || change == Change::Painted || GetParent(hwnd) != nullptr) {
        return;
    }
    // The values are read here and copied into the queued work, so Apply uses the state as it was
    // at this change, even if the window changes again before it runs.
    Snapshot snapshot;
    snapshot.rect = GetWindowRect(hwnd);
    snapshot.visible = IsWindowVisible(hwnd);
    snapshot.iconic = IsIconic(hwnd);
    snapshot.shaped = GetWindowRegion(hwnd, snapshot.shape);
    snapshot.hints = HintsOf(hwnd);
    // A hidden window without a record needs none yet. One that has a record goes on, so that
    // Apply can hide it.
    if (!snapshot.visible && !Find(hwnd)) {
        return;
    }
    std::shared_ptr<Shown> shown = FindOrAdd(hwnd);
    OnGtkThread([this, shown, snapshot] { Apply(shown, snapshot); });
}

// Builds the GTK side of a window: a toplevel holding an overlay that holds the drawing area.
// Apply calls it on the GTK thread the first time the window is to be visible. The signal handlers
// turn GTK events into posted input or messages for the owning thread and do not wait for an
// answer.
void GtkDisplayHost::CreateWidgets(const std::shared_ptr<Shown>& shown) {
    shown->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    UseScreenDefaultVisual(shown->window);
    // The layer's windows have no frame; a decoration would shift the client area away from the
    // window's rectangle.
    gtk_window_set_decorated(GTK_WINDOW(shown->window), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(shown->window), FALSE);
    shown->area = gtk_drawing_area_new();
    // A drawing area does not take the keyboard focus by default, and the key signals are
    // connected to it.
    gtk_widget_set_can_focus(shown->area, TRUE);
    gtk_widget_add_events(shown->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                           GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK |
                                           GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
    // The picture lies at the bottom of an overlay, so that a browser host can place views above it.
    shown->overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(shown->overlay), shown->area);
    gtk_container_add(GTK_CONTAINER(shown->window), shown->overlay);
    // The handlers hold this pointer without owning the record, so the record has to outlive the
    // widgets.
    Shown* raw = shown.get();
    g_signal_connect(shown->area, "draw",
                     G_CALLBACK((+[](GtkWidget*, cairo_t* cr, gpointer data) -> gboolean {
                         auto* s = static_cast<Shown*>(data);
                         std::lock_guard<std::mutex> guard(s->pixelsMutex);
                         // Cleared under the same lock that guards the pixels: an OnPainted that
                         // comes after this draw finds the flag down and queues another one, so
                         // its pixels are not missed.
                         s->drawQueued = false;
                         if (s->pixels != nullptr) {
                             cairo_set_source_surface(cr, s->pixels, 0, 0);
                             cairo_paint(cr);
                         }
                         return TRUE;
                     })),
                     raw);
    auto button = +[](GtkWidget*, GdkEventButton* event, gpointer data) -> gboolean {
        auto* s = static_cast<Shown*>(data);
        if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) {
            return TRUE;  // GTK's own double-click events; the layer makes its own
        }
        bool down = event->type == GDK_BUTTON_PRESS;
        if (down) {
            // Remembered for BeginDrag, which has to hand the time and root position of the press
            // to the window manager. Both sides run on the GTK thread, so no lock is needed.
            s->pressTime = event->time;
            s->pressRootX = static_cast<int>(event->x_root);
            s->pressRootY = static_cast<int>(event->y_root);
        }
        // Every button other than 3 is named as left here, but the test below lets just 1 and 3
        // through, so the middle button posts nothing.
        MouseAction action = event->button == 3 ? (down ? MouseAction::RightDown : MouseAction::RightUp)
                                                : (down ? MouseAction::LeftDown : MouseAction::LeftUp);
        if (event->button == 1 || event->button == 3) {
            PostMouseInput(s->hwnd, action, Point{static_cast<int>(event->x), static_cast<int>(event->y)});
        }
        return TRUE;
    };
    g_signal_connect(shown->area, "button-press-event", G_CALLBACK(button), raw);
    g_signal_connect(shown->area, "button-release-event", G_CALLBACK(button), raw);
    g_signal_connect(shown->area, "motion-notify-event",
                     G_CALLBACK((+[](GtkWidget*, GdkEventMotion* event, gpointer data) -> gboolean {
                         auto* s = static_cast<Shown*>(data);
                         PostMouseInput(s->hwnd, MouseAction::Move,
                                        Point{static_cast<int>(event->x), static_cast<int>(event->y)});
                         return TRUE;
                     })),
                     raw);
    g_signal_connect(
        shown->area, "leave-notify-event",
        G_CALLBACK((+[](GtkWidget*, GdkEventCrossing* event, gpointer data) -> gboolean {
            // Outside every window of the tree: leave tracking fires.
            if (event->mode == GDK_CROSSING_NORMAL) {
                // Client pixels start at 0, so (-1, -1) lies outside the window's rectangle.
                // Crossings caused by a grab have another mode and are left out, as the pointer
                // has not really moved away.
                PostMouseInput(static_cast<Shown*>(data)->hwnd, MouseAction::Move, Point{-1, -1});
            }
            return TRUE;
        })),
        raw);
    // Serves both press and release; the event type tells which it was. A key that maps to 0 is
    // swallowed without input, and the Mod1 bit is passed on as the state of Alt.
    auto key = +[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
        WPARAM vk = VirtualKeyOf(event->keyval);
        if (vk != 0) {
            PostKeyInput(static_cast<Shown*>(data)->hwnd, vk, event->type == GDK_KEY_PRESS,
                         (event->state & GDK_MOD1_MASK) != 0);
        }
        return TRUE;
    };
    g_signal_connect(shown->area, "key-press-event", G_CALLBACK(key), raw);
    g_signal_connect(shown->area, "key-release-event", G_CALLBACK(key), raw);
    g_signal_connect(shown->window, "delete-event",
                     G_CALLBACK((+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         // The owner decides what closing means. Returning TRUE keeps GTK from
                         // destroying the window itself; it goes later, when the layer reports the
                         // window as destroyed.
                         PostMessage(static_cast<Shown*>(data)->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                         return TRUE;
                     })),
                     raw);
    g_signal_connect(
        shown->window, "configure-event",
        G_CALLBACK((+[](GtkWidget*, GdkEventConfigure* event, gpointer data) -> gboolean {
            auto* s = static_cast<Shown*>(data);
            // Apply stores the rectangle before it moves the window, so the event caused by that
            // move matches and is not sent back. If the user drags a 300 wide window from (100,
            // 50) to (140, 50), the left edges differ, the record becomes 140 to 440, and the
            // owner is told the new position.
            if (event->x != s->rect.left || event->y != s->rect.top) {
                s->rect = Rect{event->x, event->y, event->x + s->rect.Width(), event->y + s->rect.Height()};
                input::PostHostMove(s->hwnd, Point{event->x, event->y});
            }
            return FALSE;
        })),
        raw);
    g_signal_connect(shown->window, "window-state-event",
                     G_CALLBACK((+[](GtkWidget*, GdkEventWindowState* event, gpointer data) -> gboolean {
                         auto* s = static_cast<Shown*>(data);
                         bool iconic = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
                         // Works like the position check: Apply sets `iconic` before it asks GTK
                         // to iconify, so the resulting event finds no difference. A change made
                         // through the window manager does differ and is posted to the owner.
                         if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && iconic != s->iconic) {
                             s->iconic = iconic;
                             PostMessage(s->hwnd, WM_SYSCOMMAND, iconic ? SC_MINIMIZE : SC_RESTORE, 0);
                         }
                         return FALSE;
                     })),
                     raw);
}

// Brings the GTK window in line with a snapshot, creating it the first time it has to be visible.
// It runs on the GTK thread, in which snapshots are handled one after the other.
void GtkDisplayHost::Apply(const std::shared_ptr<Shown>& shown, const Snapshot& snapshot) {
    // A change made on another thread can arrive after the window's removal, or even after its
    // destruction: it must not bring the window back, as a window no one removes again.
    if (shown->removed) {
        return;
    }
    if (!IsWindow(shown->hwnd)) {
        // The late change may have made a new record through FindOrAdd; this takes it out of the
        // table again.
        Remove(shown->hwnd);
        return;
    }
    if (!snapshot.visible && shown->window == nullptr) {
        return;
    }
    if (shown->window == nullptr) {
        CreateWidgets(shown);
    }
    GtkWindow* window = GTK_WINDOW(shown->window);
    // Has to precede the move below, because the configure-event handler compares the reported
    // position with this one.
    shown->rect = snapshot.rect;
    gtk_widget_set_size_request(shown->area, snapshot.rect.Width(), snapshot.rect.Height());
    // GTK requires a positive size, so an empty window is asked for as 1 by 1.
    gtk_window_resize(window, std::max(1, snapshot.rect.Width()), std::max(1, snapshot.rect.Height()));
    gtk_window_move(window, snapshot.rect.left, snapshot.rect.top);
    // A null region removes an earlier shape and gives the full rectangle back.
    auto* shape = snapshot.shaped ? static_cast<cairo_region_t*>(snapshot.shape.Native()) : nullptr;
    gtk_widget_shape_combine_region(shown->window, shape);
    // The same shape limits input, so that a click on a cut-out part reaches what lies beneath the
    // window.
    gtk_widget_input_shape_combine_region(shown->window, shape);
    ApplyHints(shown, snapshot.hints);
    if (snapshot.visible) {
        // Views that a browser host placed in the overlay keep their own visibility
        // (gtk_widget_set_no_show_all).
        gtk_widget_show_all(shown->window);
        auto [first, last] = waitingForShow_.equal_range(shown->hwnd);
        // The waiting calls are moved out and their entries erased before the first one runs,
        // because a call may use WhenShown again and change the container while it is being
        // walked.
        std::vector<std::function<void(GtkOverlay*)>> ready;
        for (auto it = first; it != last; ++it) {
            ready.push_back(std::move(it->second));
        }
        waitingForShow_.erase(first, last);
        for (auto& call : ready) {
            call(GTK_OVERLAY(shown->overlay));
        }
        if (snapshot.iconic != shown->iconic) {
            // Set before the request to GTK, so that the window-state-event it causes is not taken
            // for the user's doing.
            shown->iconic = snapshot.iconic;
            snapshot.iconic ? gtk_window_iconify(window) : gtk_window_deiconify(window);
        }
    } else {
        gtk_widget_hide(shown->window);
    }
}

// Null both for an unknown window and for one whose widgets have not been created yet.
GtkOverlay* GtkDisplayHost::OverlayOf(HWND topLevel) {
    std::shared_ptr<Shown> shown = Find(topLevel);
    return shown && shown->overlay != nullptr ? GTK_OVERLAY(shown->overlay) : nullptr;
}

// Calls `ready` at once when the overlay exists; otherwise Apply calls it when the window is first
// shown. If the window is removed before that, the call is dropped without running. The waiting
// list has no lock and is otherwise used on the GTK thread, so this must be called there too.
void GtkDisplayHost::WhenShown(HWND topLevel, std::function<void(GtkOverlay*)> ready) {
    if (GtkOverlay* overlay = OverlayOf(topLevel)) {
        ready(overlay);
        return;
    }
    waitingForShow_.emplace(topLevel, std::move(ready));
}

// Runs on the GTK thread and may be called again for the same window: the second call finds no
// entry and returns.
void GtkDisplayHost::Remove(HWND hwnd) {
    waitingForShow_.erase(hwnd);
    std::shared_ptr<Shown> shown;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) {
            return;
        }
        // This reference keeps the record alive once the table entry is gone. The lock ends with
        // this block, because destroying a widget can run signal handlers.
        shown = it->second;
        windows_.erase(it);
    }
    // Snapshots already queued hold this same record, and Apply turns back when it sees the mark.
    shown->removed = true;
    if (shown->window != nullptr) {
        gtk_widget_destroy(shown->window);
        shown->window = nullptr;
    }
    // Signal handlers hold the raw pointer; keep the record until GTK has run them all.
    OnGtkThread([shown] {});
}

// Runs on the thread that painted. It copies the changed area into the host's own surface under
// pixelsMutex, so the draw handler can read it on the GTK thread while the layer goes on painting
// its image.
void GtkDisplayHost::OnPainted(HWND topLevel, const Image& image, const Rect& area) {
    std::shared_ptr<Shown> shown = FindOrAdd(topLevel);
    auto* source = static_cast<cairo_surface_t*>(image.NativeSurface());
    bool queue = false;
    {
        std::lock_guard<std::mutex> guard(shown->pixelsMutex);
        int width = image.Width(), height = image.Height();
        if (shown->pixels == nullptr || cairo_image_surface_get_width(shown->pixels) != width ||
            cairo_image_surface_get_height(shown->pixels) != height) {
            if (shown->pixels != nullptr) {
                cairo_surface_destroy(shown->pixels);
            }
            shown->pixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        }
        // Cairo asks for a flush before the bytes of a surface are accessed directly, and for
        // mark_dirty after they were written.
        cairo_surface_flush(source);
        cairo_surface_flush(shown->pixels);
        const unsigned char* from = cairo_image_surface_get_data(source);
        unsigned char* to = cairo_image_surface_get_data(shown->pixels);
        // One stride serves both surfaces, which relies on the source having the same width and
        // also four bytes per pixel.
        int stride = cairo_image_surface_get_stride(source);
        // The area is clipped to the image, so the copy stays inside both buffers. For an image
        // 200 wide, an area from -5 to 250 becomes 0 to 200, or 800 bytes a row. An area wholly
        // outside gives `right` not above `left`, and the loop copies nothing.
        int left = std::max(0, area.left), right = std::min(width, area.right);
        for (int y = std::max(0, area.top); y < std::min(height, area.bottom) && right > left; ++y) {
            std::memcpy(to + static_cast<size_t>(y) * stride + left * 4,
                        from + static_cast<size_t>(y) * stride + left * 4,
                        static_cast<size_t>(right - left) * 4);
        }
        cairo_surface_mark_dirty(shown->pixels);
        // At most one redraw is pending. If three paints arrive before GTK draws, the first queues
        // the redraw and the other two just add their pixels, which that one draw then shows.
        queue = !shown->drawQueued;
        shown->drawQueued = true;
    }
    if (queue) {
        OnGtkThread([shown] {
            if (shown->area != nullptr) {
                gtk_widget_queue_draw(shown->area);
            }
        });
    }
}

// Lets the window manager move the window along with the pointer, as button 1 from the last
// recorded press. The new position comes back through configure-event.
void GtkDisplayHost::BeginDrag(HWND topLevel) {
    std::shared_ptr<Shown> shown = Find(topLevel);
    if (!shown) {
        return;
    }
    OnGtkThread([shown] {
        if (shown->window != nullptr) {
            gtk_window_begin_move_drag(GTK_WINDOW(shown->window), 1, shown->pressRootX, shown->pressRootY,
                                       shown->pressTime);
        }
    });
}

// Takes the handles first, because Remove locks mutex_ and erases from the table being walked. The
// caller waits, since the queued work uses this host, and must not hold mutex_ meanwhile or Remove
// could not proceed.
void GtkDisplayHost::Shutdown() {
    std::vector<HWND> all;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (auto& [hwnd, shown] : windows_) {
            all.push_back(hwnd);
        }
    }
    OnGtkThreadAndWait<bool>([this, all] {
        for (HWND hwnd : all) {
            Remove(hwnd);
        }
        return true;
    });
}

// Reports what the X server really shows, not what the record says. False means the host has no
// record of the window; one that is known but not on screen gives true with a default
// Presentation.
bool GtkDisplayHost::Describe(HWND topLevel, Presentation& presentation) {
    std::shared_ptr<Shown> shown = Find(topLevel);
    if (!shown) {
        return false;
    }
    auto answer = OnGtkThreadAndWait<std::shared_ptr<Presentation>>([shown] {
        auto p = std::make_shared<Presentation>();
        GdkWindow* gdkWindow = shown->window ? gtk_widget_get_window(shown->window) : nullptr;
        if (gdkWindow == nullptr || !gdk_window_is_visible(gdkWindow)) {
            return p;
        }
        // Waits until the X server has handled the requests sent so far, so the answers below
        // reflect them.
        gdk_display_sync(gdk_window_get_display(gdkWindow));
        Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
        Window xid = GDK_WINDOW_XID(gdkWindow);
        XWindowAttributes attributes;
        Window child;
        int x = 0, y = 0;
        if (XGetWindowAttributes(display, xid, &attributes) == 0) {
            return p;
        }
        // Gives the window's corner in root coordinates. The position in `attributes` is relative
        // to the X parent, which can be a frame made by the window manager.
        XTranslateCoordinates(display, xid, attributes.root, 0, 0, &x, &y, &child);
        p->shown = attributes.map_state == IsViewable;
        p->screenRect = Rect{x, y, x + attributes.width, y + attributes.height};
        int bounding = 0, clip = 0, count = 0, ordering = 0;
        int bx, by, cx, cy;
        unsigned int bw, bh, cw, ch;
        XShapeQueryExtents(display, xid, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch);
        // Zero means the window has no shape of its own, and the list stays empty. Otherwise the
        // rectangles are relative to the window's corner, not to the screen.
        if (bounding) {
            XRectangle* rects = XShapeGetRectangles(display, xid, ShapeBounding, &count, &ordering);
            for (int i = 0; i < count; ++i) {
                p->shape.push_back(
                    Rect{rects[i].x, rects[i].y, rects[i].x + rects[i].width, rects[i].y + rects[i].height});
            }
            if (rects != nullptr) {
                XFree(rects);
            }
        }
        return p;
    });
    presentation = *answer;
    return true;
}

// Reads the colour from the root window, so it is that of whatever lies on screen at that point,
// other programs' windows included. CLR_INVALID means that no picture could be taken.
COLORREF GtkDisplayHost::ScreenPixel(Point screen) {
    return OnGtkThreadAndWait<COLORREF>([screen] {
        GdkWindow* root = gdk_get_default_root_window();
        gdk_display_sync(gdk_window_get_display(root));
        GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, screen.x, screen.y, 1, 1);
        if (pixbuf == nullptr) {
            return CLR_INVALID;
        }
        const guchar* p = gdk_pixbuf_read_pixels(pixbuf);
        COLORREF colour = RGB(p[0], p[1], p[2]);
        g_object_unref(pixbuf);
        return colour;
    });
}

// GtkStatusIcon is GTK 3's only notification-area icon; it is deprecated in favour of desktop
// services that GTK 3 itself does not offer.

GtkDisplayHost* CurrentGtkHost() {
    // Null when no host is installed and also when the installed one is of another kind.
    return dynamic_cast<GtkDisplayHost*>(CurrentDisplayHost());
}

}  // namespace gtkhost

// Can be called repeatedly: an installed host is kept. Without a usable display it returns false
// and installs nothing.
bool StartDisplayHost() {
    if (CurrentDisplayHost() != nullptr) {
        return true;
    }
    if (!gtkhost::GtkThreadStart()) {
        return false;
    }
    InstallDisplayHost(std::make_unique<gtkhost::GtkDisplayHost>());
    return true;
}

void StopDisplayHost() {
    // Removes just the host. The GTK thread runs on, so a later StartDisplayHost gets the stored
    // result and installs a new host on the same thread.
    InstallDisplayHost(nullptr);
}

}  // namespace plat
