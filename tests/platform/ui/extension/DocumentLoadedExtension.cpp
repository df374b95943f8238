// A web-process extension for the browser tests: every page that finishes loading its document
// sends the message "documentLoaded" with its URI to its view.
#include <webkit2/webkit-web-extension.h>

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(
        extension, "page-created", G_CALLBACK(+[](WebKitWebExtension*, WebKitWebPage* page, gpointer) {
            g_signal_connect(page, "document-loaded", G_CALLBACK(+[](WebKitWebPage* loaded, gpointer) {
                                 WebKitUserMessage* message = webkit_user_message_new(
                                     "documentLoaded", g_variant_new_string(webkit_web_page_get_uri(loaded)));
                                 webkit_web_page_send_message_to_view(loaded, message, nullptr, nullptr,
                                                                      nullptr);
                             }),
                             nullptr);
        }),
        nullptr);
}
