// The browser's start-up. Loading WebKit holds the dynamic loader's lock, which GTK needs too for
// its own modules, and making the context and views keeps the GTK thread busy: so nothing of it
// happens before the window of the first page has been drawn. The module is loaded and the context
// made on the GTK thread then; pages wait in a deferred backend.
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/base/Files.h"
#include "platform/ui/gtk/GtkDisplayHost.h"
#include "platform/ui/webkit/BrowserTempFolder.h"
#include "platform/ui/webkit/DeferredBrowserBackend.h"
#include "platform/ui/webkit/WebKitBrowserModule.h"
#include "platform/ui/webkit/WebProcessSandbox.h"

namespace plat {
namespace {

void LoadBackend(const BrowserSettings& settings, const std::string& tempFolder,
                 webkit::DeferredBrowserBackend* deferred) {
    void* module = dlopen(settings.moduleFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto make = module != nullptr
                    ? reinterpret_cast<webkit::NewBackendFunction>(dlsym(module, webkit::kNewBackendEntry))
                    : nullptr;
    if (make == nullptr) {
        const char* error = dlerror();
        deferred->Arrive(nullptr);
        if (settings.failed) {
            settings.failed(error != nullptr ? error : settings.moduleFile + ": no backend entry");
        }
        return;
    }
    // The sandbox's probe takes a good part of a tenth of a second: the GTK thread goes on meanwhile.
    std::thread([settings, tempFolder, deferred, make] {
        const webkit::SandboxCheck sandbox = webkit::CheckWebProcessSandbox();
        gtkhost::OnGtkThread([settings, tempFolder, deferred, make, sandbox] {
            deferred->Arrive(std::unique_ptr<BrowserBackend>(make(settings, tempFolder, sandbox)));
        });
    }).detach();
}

}  // namespace

bool StartBrowserHost(const BrowserSettings& settings, std::string* why) {
    static std::once_flag once;
    static bool started = false;
    static std::string notStarted;  // why the first call did not start it
    std::call_once(once, [&settings] {
        // Software drawing: the pages are small, and it works on every X server and driver.
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
        setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
        if (!PathExists(settings.moduleFile)) {
            notStarted = "no " + FileNameOf(settings.moduleFile);
            return;
        }
        if (!StartDisplayHost() || gtkhost::CurrentGtkHost() == nullptr) {
            notStarted = "no display";
            return;
        }
        // The cache is settled before anything uses it: what follows never writes through a link.
        std::string cacheWhy;
        const auto log = [&settings](const std::string& line) {
            gtkhost::OnGtkThread([log = settings.log, line] {
                if (log) {
                    log(line);
                }
            });
        };
        if (!webkit::SettleCacheFolder(settings.cacheFolder, &cacheWhy)) {
            notStarted = cacheWhy;
            return;
        }
        if (!cacheWhy.empty()) {
            log(cacheWhy);
        }
        std::string tempWhy;
        const std::string tempFolder = webkit::PrepareBrowserTempFolder(settings.cacheFolder, &tempWhy);
        if (tempFolder.empty()) {
            log("the pages run without temporary files: " + tempWhy);
        }
        // Installed backends live as long as the process.
        InstallBrowserBackend(std::make_unique<webkit::DeferredBrowserBackend>(
            [settings, tempFolder](webkit::DeferredBrowserBackend& deferred, HWND topLevel) {
                gtkhost::OnGtkThread([settings, tempFolder, waiting = &deferred, topLevel] {
                    if (gtkhost::GtkDisplayHost* host = gtkhost::CurrentGtkHost()) {
                        host->WhenDrawn(topLevel, [settings, tempFolder, waiting](GtkOverlay*) {
                            static bool loading = false;  // GTK thread only
                            if (!std::exchange(loading, true)) {
                                LoadBackend(settings, tempFolder, waiting);
                            }
                        });
                    }
                });
            }));
        started = true;
    });
    if (!started && why != nullptr) {
        *why = notStarted;
    }
    return started;
}

}  // namespace plat
