#pragma once
// The function handler of the pages' script bridge: one per page process, made on first use and
// kept until the process ends. It sets the bridge functions on the window of each new script
// context and turns their calls into messages to the launcher. Page-process script thread only.
#include <jsc/jsc.h>

#include <functional>

#include "webview/BridgeFunctions.h"

class CWQRenderV8Hander {
public:
    // Sends one message to the launcher on behalf of the page that made the script context.
    using MessageSink = std::function<void(const ProcessMessage&)>;

    static CWQRenderV8Hander& GetInstance();

    // Makes the 13 function objects in table order, then sets them on the context's global object
    // (writable, enumerable and deletable, so a page may replace or remove them). Their calls go
    // to `sink`.
    void RegisterFunctions(JSCContext* context, MessageSink sink);

    // A call of the bridge function `name` with its first argument (nullptr when none): sends its
    // message, when the name is one of the bridge's. True for every call; the script gets
    // undefined and never an exception.
    bool Execute(const std::string& name, const ScriptValue* first, const MessageSink& sink);

private:
    CWQRenderV8Hander() = default;
};
