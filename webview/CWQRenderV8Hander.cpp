#include "webview/CWQRenderV8Hander.h"

#include <memory>
#include <vector>

#include "webview/JscScriptValue.h"

namespace {

// What one function object knows; freed with it.
struct FunctionData {
    std::string name;
    std::shared_ptr<CWQRenderV8Hander::MessageSink> sink;
};

void Call(GPtrArray* arguments, gpointer data) try {
    auto* function = static_cast<FunctionData*>(data);
    std::unique_ptr<JscScriptValue> first;
    JSCContext* context = nullptr;
    if (arguments != nullptr && arguments->len > 0) {
        auto* value = static_cast<JSCValue*>(g_ptr_array_index(arguments, 0));
        context = jsc_value_get_context(value);
        first = std::make_unique<JscScriptValue>(JSC_VALUE(g_object_ref(value)));
    }
    CWQRenderV8Hander::GetInstance().Execute(function->name, first.get(), *function->sink);
    if (context != nullptr) {
        // A getter that threw while its object was read stays the bridge's affair.
        jsc_context_clear_exception(context);
    }
} catch (...) {
    // Nothing escapes into the script engine's frames.
}

}  // namespace

CWQRenderV8Hander& CWQRenderV8Hander::GetInstance() {
    static CWQRenderV8Hander* instance = new CWQRenderV8Hander();  // lives as long as the process
    return *instance;
}

void CWQRenderV8Hander::RegisterFunctions(JSCContext* context, MessageSink sink) {
    auto shared = std::make_shared<MessageSink>(std::move(sink));
    std::vector<JSCValue*> functions;
    for (const BridgeFunction& row : kBridgeFunctions) {
        functions.push_back(jsc_value_new_function_variadic(
            context, row.name, G_CALLBACK(Call), new FunctionData{row.name, shared},
            [](gpointer data) { delete static_cast<FunctionData*>(data); }, G_TYPE_NONE));
    }
    JSCValue* global = jsc_context_get_global_object(context);
    for (size_t i = 0; i < functions.size(); ++i) {
        jsc_value_object_define_property_data(
            global, kBridgeFunctions[i].property,
            static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_CONFIGURABLE |
                                               JSC_VALUE_PROPERTY_ENUMERABLE | JSC_VALUE_PROPERTY_WRITABLE),
            functions[i]);
        g_object_unref(functions[i]);
    }
    g_object_unref(global);
}

bool CWQRenderV8Hander::Execute(const std::string& name, const ScriptValue* first, const MessageSink& sink) {
    try {
        if (std::optional<ProcessMessage> message = MessageForCall(name, first)) {
            sink(*message);
        }
    } catch (...) {
        // Out of memory, or anything else a page's value made fail: the call sends nothing, and
        // the page process goes on.
    }
    return true;
}
