#pragma once
// The page-process side of the launcher's pages: WebKit loads this module (WQWebviewWindow.so)
// into every page process and calls its initialiser once. From then on each new script context
// (the window of every frame, at every navigation) gets the bridge functions, whose messages go
// to the launcher through the context's page. No window, settings, files, log or threads of its
// own; everything runs on the page process's script thread.
#include <webkit2/webkit-web-extension.h>

class CWQRenderApp {
public:
    static void Start(WebKitWebExtension* extension);
    static void OnContextCreated(WebKitWebExtension* extension, WebKitWebPage* page, JSCContext* context);
};
