// The anchor: a bare WebKitGTK program that shows the same two pages at the same places of a
// 1280 x 720 window. Arguments: the two page URLs. Prints "ready" once both have loaded, then runs
// until killed.
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

int g_loaded = 0;

GtkWidget* PageAt(GtkFixed* fixed, const char* url, int x, int y, int width, int height) {
    GtkWidget* view = webkit_web_view_new();
    gtk_widget_set_size_request(view, width, height);
    gtk_fixed_put(fixed, view, x, y);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event == WEBKIT_LOAD_FINISHED && ++g_loaded == 2) {
                             std::printf("ready\n");
                             std::fflush(stdout);
                         }
                     }),
                     nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
    return view;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pages_rss_bare <banner url> <news url>\n");
        return 2;
    }
    gtk_init(nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    PageAt(GTK_FIXED(fixed), argv[1], 25, 180, 391, 225);
    PageAt(GTK_FIXED(fixed), argv[2], 25, 411, 391, 140);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
