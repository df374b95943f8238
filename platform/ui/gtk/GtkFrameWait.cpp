// Work that waits for a window's next frame: after its next drawing, when GTK is idle again (the
// frame has been sent to the X server by then).
#include "platform/ui/gtk/GtkDisplayHost.h"

namespace plat::gtkhost {
namespace {

struct Waiting {
    GtkOverlay* overlay;  // a weak pointer: cleared when the window goes first
    std::function<void(GtkOverlay*)> ready;
    gulong handler = 0;
};

gboolean RunWhenIdle(gpointer data) {
    auto* waiting = static_cast<Waiting*>(data);
    if (waiting->overlay != nullptr) {
        g_object_remove_weak_pointer(G_OBJECT(waiting->overlay),
                                     reinterpret_cast<gpointer*>(&waiting->overlay));
        waiting->ready(waiting->overlay);
    }
    delete waiting;
    return G_SOURCE_REMOVE;
}

}  // namespace

void GtkDisplayHost::WhenDrawn(HWND topLevel, std::function<void(GtkOverlay*)> ready) {
    WhenShown(topLevel, [ready = std::move(ready)](GtkOverlay* overlay) {
        GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(overlay));
        auto* waiting = new Waiting{overlay, ready};
        g_object_add_weak_pointer(G_OBJECT(overlay), reinterpret_cast<gpointer*>(&waiting->overlay));
        // One drawing, then the handler goes; its data moves on to the idle call (also when the
        // window is destroyed undrawn: the idle call then finds no overlay).
        waiting->handler = g_signal_connect_data(
            window, "draw", G_CALLBACK(+[](GtkWidget* self, cairo_t*, gpointer data) -> gboolean {
                g_signal_handler_disconnect(self, static_cast<Waiting*>(data)->handler);
                return FALSE;
            }),
            waiting, [](gpointer data, GClosure*) { g_idle_add(RunWhenIdle, data); }, G_CONNECT_AFTER);
        gtk_widget_queue_draw(window);
    });
}

}  // namespace plat::gtkhost
