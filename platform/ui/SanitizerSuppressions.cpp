// Under LeakSanitizer: fontconfig, Pango, GLib and GTK keep process-wide caches that they never
// free, and so does WebKit, whose web context lives as long as the process; those are not leaks
// of ours. Linked through TextDraw.cpp and GtkDisplayHost.cpp, which
// every user of those libraries pulls in.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libgdk_pixbuf-2.0.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libcairo.so\n"
           "leak:libdbus-1.so\n"
           "leak:libatk-1.0.so\n"
           "leak:libatk-bridge-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libwebkit2gtk-4.1.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           // GL state that WebKit's views set up on the display connection (stacks cut short there).
           "leak:libXext.so\n"
           "leak:swrast_dri.so\n";
}
#endif

namespace plat::sanitizer {
// Referenced from TextDraw.cpp so that the linker keeps this file.
void KeepSuppressions() {}
}  // namespace plat::sanitizer
