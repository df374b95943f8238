// The process's one web context, made on the GTK thread.
#include <cstdlib>
#include <mutex>

#include "platform/ui/gtk/GtkDisplayHost.h"
#include "platform/ui/webkit/WebKitBrowserBackend.h"

namespace plat {

bool StartBrowserHost(const BrowserSettings& settings) {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [&settings] {
        // Software drawing: the pages are small, and it works on every X server and driver.
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
        setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
        if (!StartDisplayHost() || gtkhost::CurrentGtkHost() == nullptr) {
            return;
        }
        auto* backend = gtkhost::OnGtkThreadAndWait<BrowserBackend*>([settings]() -> BrowserBackend* {
            WebKitWebsiteDataManager* data =
                webkit_website_data_manager_new("base-cache-directory", settings.cacheFolder.c_str(),
                                                "base-data-directory", settings.cacheFolder.c_str(), nullptr);
            WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
            g_object_unref(data);
            webkit_web_context_set_sandbox_enabled(context, FALSE);
            if (!settings.extensionFolder.empty()) {
                webkit_web_context_set_web_extensions_directory(context, settings.extensionFolder.c_str());
            }
            WebKitSettings* webSettings = webkit_settings_new();
            webkit_settings_set_user_agent(webSettings, settings.userAgent.c_str());
            auto* made = new webkit::WebKitBrowserBackend(context, webSettings);
            g_object_unref(webSettings);
            g_object_unref(context);
            return made;
        });
        InstallBrowserBackend(std::unique_ptr<BrowserBackend>(backend));
        started = true;
    });
    return started;
}

}  // namespace plat
