#pragma once
// The embedded browser's start-up for the launcher's two pages, once per window process, on the
// main thread, before the main window is made and before other threads start (it may set
// environment variables). One web context: the user agent "launcher" for every request, cache and
// site data in "cache" of the current folder (the launcher folder), the web processes in WebKit's
// sandbox where the system can start it (else without, logged), and the web-process extensions of
// the current folder (WQWebviewWindow.so, the pages' script bridge) loaded into every page process. The
// browser itself is the module WebKitBrowser.bin of the current folder, loaded meanwhile: the main window
// does not wait for it. It starts the display host when that is not running. Without a display or the module
// the start fails: that is logged (also when the module fails to load later) and the window runs with empty
// page areas. A folder without the bridge module is logged too: its pages show, but their script calls reach
// nothing.
inline constexpr const char* kBrowserModuleName = "WebKitBrowser.bin";
inline constexpr const char* kBridgeModuleName = "WQWebviewWindow.so";
void InitCef();
