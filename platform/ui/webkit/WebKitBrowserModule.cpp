// The module's entry: the process's one web context, made on the GTK thread.
#include "platform/ui/webkit/WebKitBrowserModule.h"

#include <string>

#include "platform/ui/webkit/WebKitBrowserBackend.h"

extern "C" __attribute__((visibility("default"))) plat::BrowserBackend* VelmoraNewWebKitBackend(
    const plat::BrowserSettings& settings) {
    static_assert(std::is_same_v<decltype(&VelmoraNewWebKitBackend), plat::webkit::NewBackendFunction>);
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-cache-directory", settings.cacheFolder.c_str(),
                                        "base-data-directory", settings.cacheFolder.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // Cookies are kept in memory unless told otherwise: a page's login must outlive the run.
    const std::string cookieFile = settings.cacheFolder + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                                 cookieFile.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_web_context_set_sandbox_enabled(context, FALSE);
    if (!settings.extensionFolder.empty()) {
        webkit_web_context_set_web_extensions_directory(context, settings.extensionFolder.c_str());
    }
    WebKitSettings* webSettings = webkit_settings_new();
    webkit_settings_set_user_agent(webSettings, settings.userAgent.c_str());
    auto* made = new plat::webkit::WebKitBrowserBackend(context, webSettings, settings.log);
    g_object_unref(webSettings);
    g_object_unref(context);
    return made;
}
