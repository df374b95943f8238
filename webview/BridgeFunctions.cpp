/*
 * Decides which message a page's function call sends. MessageForCall finds the table row, takes
 * the first argument in the form that row asks for and drops the message when the text is too
 * long. CWQRenderV8Hander registers its functions from the same table, so the names it passes back
 * match the rows.
 */
#include "webview/BridgeFunctions.h"

#include "webview/V8ValueToCefValue.h"

// A new row also needs the array size changed, here and in the header.
const std::array<BridgeFunction, 13> kBridgeFunctions = {{
    {"onLoginSuccess", "onLoginSuccess", BridgeArgument::JsonText},
    {"onLoginFailed", "onLoginFailed", BridgeArgument::JsonText},
    {"onLoginCancel", "onLoginCancel", BridgeArgument::JsonText},
    {"gotoUrl", "gotoUrl", BridgeArgument::StringValue},
    {"onClose", "onClose", BridgeArgument::None},
    {"onCancel", "onCancel", BridgeArgument::None},
    {"onPcPaySuccess", "onPcPaySuccess", BridgeArgument::None},
    {"onPcPayFailed", "onPcPayFailed", BridgeArgument::None},
    {"onPcPayCancel", "onPcPayCancel", BridgeArgument::None},
    {"wqActv_cancel", "wqActv_cancel", BridgeArgument::None},
    {"wqActv_commit", "wqActv_commit", BridgeArgument::ConvertedString},
    {"showCloseBtn", "showCloseBtn", BridgeArgument::None},
    {"hideCloseBtns", "hideCloseBtn", BridgeArgument::None},
}};

namespace {

// A missing argument becomes JSON null, so a JsonText function called without one sends the text
// "null".
nlohmann::json Converted(const ScriptValue* value) {
    return value != nullptr ? V8ValueToCefValue(*value) : nlohmann::json();
}

std::string JsonText(const ScriptValue* value) {
    try {
        return Converted(value).dump();
    } catch (const nlohmann::json::exception&) {
        return std::string();  // not writable as JSON (text that is not UTF-8)
    }
}

}  // namespace

std::optional<ProcessMessage> MessageForCall(const std::string& name, const ScriptValue* first) {
    for (const BridgeFunction& function : kBridgeFunctions) {
        // Compares the message name, not the property: "hideCloseBtn" finds the last row,
        // "hideCloseBtns" finds none.
        if (name != function.name) {
            continue;
        }
        ProcessMessage message{function.name, std::nullopt};
        switch (function.argument) {
            case BridgeArgument::JsonText:
                message.argument = JsonText(first);
                break;
            case BridgeArgument::StringValue:
                // Skips the converter and its limits; only the size check below applies.
                message.argument = first != nullptr ? first->GetStringValue() : std::string();
                break;
            case BridgeArgument::ConvertedString: {
                nlohmann::json converted = Converted(first);
                // A string that exceeds the converter's text budget comes back as null and is sent
                // as "".
                message.argument = converted.is_string() ? converted.get<std::string>() : std::string();
                break;
            }
            case BridgeArgument::None:
                break;
        }
        // Counts bytes, not characters: 65536 pass, 65537 do not.
        if (message.argument && message.argument->size() > kMaxArgumentBytes) {
            return std::nullopt;  // dropped here, before it costs the launcher anything
        }
        return message;
    }
    return std::nullopt;
}
