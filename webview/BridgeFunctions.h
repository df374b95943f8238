#pragma once
// The pages' script bridge: the 13 functions set on the window of every frame, and the message
// that a call of each sends to the launcher. Nothing comes back: every call returns undefined.
#include <array>
#include <optional>
#include <string>

#include "webview/ScriptValue.h"

// What the message carries, taken from the call's first argument.
enum class BridgeArgument {
    JsonText,         // the argument converted (V8ValueToCefValue) and written as JSON
    StringValue,      // the argument's text when it is a string, else ""
    ConvertedString,  // the converted argument's text when it is a string, else ""
    None,             // no argument at all
};

struct BridgeFunction {
    const char* property;  // the name on `window`
    const char* name;      // the function's name, which is the message's name
    BridgeArgument argument;
};

// In registration order. Row 13 is set as "hideCloseBtns" and sends "hideCloseBtn".
extern const std::array<BridgeFunction, 13> kBridgeFunctions;

// One message to the launcher: a name and, for a function with an argument, one text.
struct ProcessMessage {
    std::string name;
    std::optional<std::string> argument;
};

// A message whose argument is longer than this is not sent.
inline constexpr size_t kMaxArgumentBytes = 64 * 1024;

// The message for a call of the function `name` (compared exactly) whose first argument is
// `first` (nullptr when the call had none: taken as undefined); nullopt for an unknown name and
// for an argument above kMaxArgumentBytes.
std::optional<ProcessMessage> MessageForCall(const std::string& name, const ScriptValue* first);
