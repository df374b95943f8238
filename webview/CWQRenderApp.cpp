/*
 * Gives each new script context of a page process the bridge functions. WebKit calls the
 * initialiser, which has Start listen for cleared window objects; each signal passes the frame's
 * context to OnContextCreated. The sink registered there outlives that call and later carries each
 * message to the page's view.
 */
#include "webview/CWQRenderApp.h"

#include "webview/CWQRenderV8Hander.h"

namespace {

// GVariant strings must be UTF-8; the script engine's texts are, but nothing reaches GLib unchecked.
GVariant* TextVariant(const std::string& text) {
    // With a length given, a NUL inside the text also fails the check, so it is replaced below
    // instead of cutting the string short.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return g_variant_new_string(text.c_str());
    }
    char* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    GVariant* variant = g_variant_new_string(valid);
    g_free(valid);
    return variant;
}

}  // namespace

void CWQRenderApp::Start(WebKitWebExtension* extension) {
    g_signal_connect(
        webkit_script_world_get_default(), "window-object-cleared",
        G_CALLBACK(+[](WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer data) {
            // The returned reference belongs to this handler, which must release it after the
            // registration.
            JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
            OnContextCreated(static_cast<WebKitWebExtension*>(data), page, context);
            g_object_unref(context);
        }),
        extension);
}

void CWQRenderApp::OnContextCreated(WebKitWebExtension* extension, WebKitWebPage* page, JSCContext* context) {
    // The page is looked up at each call: a context may outlive its page.
    guint64 pageId = webkit_web_page_get_id(page);
    CWQRenderV8Hander::GetInstance().RegisterFunctions(
        context, [extension, pageId](const ProcessMessage& message) {
            // Null once the page is gone; the message is then dropped.
            WebKitWebPage* target = webkit_web_extension_get_page(extension, pageId);
            if (target == nullptr) {
                return;
            }
            // A null argument marks a function without one, while an empty text is still sent as a
            // string. The new variant's floating reference is taken over by the user message.
            GVariant* argument = message.argument ? TextVariant(*message.argument) : nullptr;
            webkit_web_page_send_message_to_view(
                target, webkit_user_message_new(message.name.c_str(), argument), nullptr, nullptr, nullptr);
        });
}

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    CWQRenderApp::Start(extension);
}
