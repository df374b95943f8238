#pragma once
// The module that holds the WebKitGTK backend (WebKitBrowser.bin, built from plat_ui_webkit_module),
// loaded with dlopen by StartBrowserHost in the processes that show pages, so that nothing else
// pays for loading WebKit. It resolves the layer's functions from the program that loads it.
#include <string>

#include "platform/ui/BrowserBackend.h"
#include "platform/ui/webkit/WebProcessSandbox.h"

namespace plat::webkit {

// The module's one entry, looked up by this name: makes the web context with the settings and a
// backend on it, with the browser's temporary folder `tempFolder` (empty: none) and the web-process
// sandbox on when `sandbox` says it can start. GTK thread only; never nullptr.
inline constexpr const char* kNewBackendEntry = "VelmoraNewWebKitBackend";
using NewBackendFunction = BrowserBackend* (*)(const BrowserSettings& settings, const std::string& tempFolder,
                                               const SandboxCheck& sandbox);

}  // namespace plat::webkit
