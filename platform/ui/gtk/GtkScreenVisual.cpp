// GTK gives its windows the visual it found best for OpenGL, which on many X servers (Xvfb among
// them) is not the screen's default visual and needs a colormap of its own. The server draws such
// a window, but whoever reads the screen through the root window the usual X way (xwd, import,
// screen recorders) reads a shaped window of another visual as black: the setup and uninstaller
// boxes showed as black rounded shapes. Every window the layer shows takes the screen's default
// visual, as plain X programs do, so the screen reads as it is drawn.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include "platform/ui/gtk/GtkDisplayHost.h"

namespace plat::gtkhost {

void UseScreenDefaultVisual(GtkWidget* window) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (!GDK_IS_X11_SCREEN(screen)) {
        return;
    }
    Display* display = GDK_SCREEN_XDISPLAY(screen);
    const VisualID id = XVisualIDFromVisual(DefaultVisual(display, gdk_x11_screen_get_screen_number(screen)));
    if (GdkVisual* visual = gdk_x11_screen_lookup_visual(screen, id)) {
        gtk_widget_set_visual(window, visual);
    }
}

}  // namespace plat::gtkhost
