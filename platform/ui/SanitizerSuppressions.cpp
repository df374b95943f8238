// Under LeakSanitizer: what the libraries below us keep for the life of the process and never free,
// named by the libraries' own allocation frames, so that a leak of one of our objects (a cairo
// context or surface, a Pango layout, a GLib or GObject allocation made for us) is still reported.
// With the fast unwinder these libraries (built without frame pointers) show little more than
// the frame that called malloc, so a suppression can only name a library whose allocations are
// never ours:
// - fontconfig: the configuration and font sets that Pango's font map loads once and caches; our
//   code never creates fontconfig objects itself;
// - D-Bus: the accessibility bus connection that GTK's start-up opens when the bridge is enabled;
// - WebKit and JavaScriptCore: the one web context and its caches live as long as the process.
// Linked through TextDraw.cpp and GtkDisplayHost.cpp, which every user of those libraries pulls in.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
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
