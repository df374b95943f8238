// The bridge on arbitrary script values (shared members, cycles, deep nesting, text that is not
// UTF-8): every call gives its function's message (none only for a JSON text above the size bound),
// JSON text that reads back, and a bounded value.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/webview/FakeScriptValue.h"
#include "webview/BridgeFunctions.h"
#include "webview/V8ValueToCefValue.h"

namespace {

using webview::test::FakeScriptValue;
using webview::test::Graph;
using webview::test::Node;

// Nodes whose members may name any node, the first one included: cycles and shared values.
const Node* BuildValue(FuzzedDataProvider& input, Graph& graph) {
    std::vector<Node*> nodes(input.ConsumeIntegralInRange<size_t>(1, 24));
    for (Node*& node : nodes) {
        switch (input.ConsumeIntegralInRange(0, 7)) {
            case 0:
                node = graph.Undefined();
                break;
            case 1:
                node = graph.Null();
                break;
            case 2:
                node = graph.Bool(input.ConsumeBool());
                break;
            case 3:
                node = graph.Number(input.ConsumeFloatingPoint<double>());
                break;
            case 4:
                node = graph.Number(input.ConsumeIntegral<int64_t>());
                break;
            case 5:
                node = graph.String(input.ConsumeRandomLengthString(16));
                break;
            case 6:
                node = graph.Array();
                break;
            default:
                node = input.ConsumeBool() ? graph.Object() : graph.Function();
                break;
        }
    }
    for (Node* node : nodes) {
        for (int members = input.ConsumeIntegralInRange(0, 4); members > 0; --members) {
            const Node* member = nodes[input.ConsumeIntegralInRange<size_t>(0, nodes.size() - 1)];
            if (node->type == Node::Type::Array) {
                node->elements.push_back(member);
            } else if (node->type == Node::Type::Object || node->type == Node::Type::Function) {
                node->members.emplace_back(input.ConsumeRandomLengthString(8), member);
            }
        }
    }
    return nodes.front();
}

size_t CountValues(const nlohmann::json& value, int depth, int& deepest) {
    deepest = std::max(deepest, depth);
    size_t count = 1;
    if (value.is_structured()) {
        for (const auto& member : value) {
            count += CountValues(member, depth + 1, deepest);
        }
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    Graph graph;
    const FakeScriptValue value(BuildValue(input, graph));

    int deepest = 0;
    const nlohmann::json converted = V8ValueToCefValue(value);
    if (CountValues(converted, 0, deepest) > static_cast<size_t>(kMaxValues) + 1 || deepest > kMaxNesting)
        __builtin_trap();
    std::string jsonText;  // stays empty when the value cannot be written as JSON
    try {
        jsonText = converted.dump();
    } catch (const nlohmann::json::exception&) {
    }

    for (const BridgeFunction& function : kBridgeFunctions) {
        const bool passed = input.ConsumeBool();
        const auto message = MessageForCall(function.name, passed ? &value : nullptr);
        // Only a JSON text can pass the size bound: the other arguments are one string of 16 bytes at most.
        if (function.argument == BridgeArgument::JsonText && passed && jsonText.size() > kMaxArgumentBytes) {
            if (message)
                __builtin_trap();
            continue;
        }
        if (!message || message->name != function.name ||
            message->argument.has_value() != (function.argument != BridgeArgument::None))
            __builtin_trap();
        if (function.argument == BridgeArgument::JsonText && !message->argument->empty() &&
            !nlohmann::json::accept(*message->argument))
            __builtin_trap();
    }
    return 0;
}
