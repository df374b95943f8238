// The bridge's plain logic: how a script value becomes JSON, and which message each of the 13
// functions sends for its arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/webview/FakeScriptValue.h"
#include "webview/BridgeFunctions.h"
#include "webview/V8ValueToCefValue.h"

namespace webview::test {
namespace {

// dump() throws on text that is not UTF-8, so the nodes passed here must hold valid text. It
// writes object members sorted by key, not in the order they were added.
std::string JsonOf(const Node* node) {
    return V8ValueToCefValue(FakeScriptValue(node)).dump();
}

TEST(V8ValueToCefValueTest, ConvertsEachKindOfValue) {
    Graph g;
    struct Row {
        const char* what;
        const Node* value;
        const char* json;
    };
    // Whole numbers that fit 32 bits, signed or unsigned, come out as signed integers, so the
    // upper half wraps: 4294967295 - 4294967296 = -1. Anything outside that range stays a
    // floating-point number, hence the ".0" on 4294967296. Negative zero stays one too, since an
    // integer would lose its sign, and a value that is not a number is written as null.
    const Row rows[] = {
        {"string", g.String("x"), "\"x\""},
        {"UTF-8 string", g.String("\xE5\xBC\xA0\xE4\xB8\x89"), "\"\xE5\xBC\xA0\xE4\xB8\x89\""},
        {"true", g.Bool(true), "true"},
        {"false", g.Bool(false), "false"},
        {"null", g.Null(), "null"},
        {"undefined", g.Undefined(), "null"},
        {"small integer", g.Number(5), "5"},
        {"negative integer", g.Number(-7), "-7"},
        {"largest signed", g.Number(2147483647.0), "2147483647"},
        {"smallest signed", g.Number(-2147483648.0), "-2147483648"},
        {"unsigned above the signed range", g.Number(2147483648.0), "-2147483648"},
        {"largest unsigned", g.Number(4294967295.0), "-1"},
        {"beyond 32 bits", g.Number(4294967296.0), "4294967296.0"},
        {"below the signed range", g.Number(-2147483649.0), "-2147483649.0"},
        {"fraction", g.Number(1.5), "1.5"},
        {"negative zero", g.Number(-0.0), "-0.0"},
        {"not a number", g.Number(std::nan("")), "null"},
        {"array", g.Array({g.Number(1), g.String("a"), g.Null(), g.Undefined()}), "[1,\"a\",null,null]"},
        {"empty array", g.Array(), "[]"},
        {"object", g.Object({{"a", g.Array({g.Number(1), g.Number(2)})}}), "{\"a\":[1,2]}"},
        {"nested", g.Object({{"b", g.Object({{"c", g.Bool(true)}})}, {"a", g.Null()}}),
         "{\"a\":null,\"b\":{\"c\":true}}"},
        {"function", g.Function(), "{}"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(JsonOf(row.value), row.json) << row.what;
    }
}

TEST(V8ValueToCefValueTest, CyclesEndInNull) {
    Graph g;
    // The node is created empty and filled afterwards, because it needs its own address as a
    // member.
    Node* self = g.Object();
    self->members = {{"name", g.String("loop")}, {"self", self}};
    EXPECT_EQ(JsonOf(self), "{\"name\":\"loop\",\"self\":null}");

    Node* list = g.Array();
    list->elements = {g.Number(1), list};
    EXPECT_EQ(JsonOf(list), "[1,null]");

    // A cycle through two objects: the null stands where the first object would begin again, one
    // level further down than in the cases above.
    Node* a = g.Object();
    Node* b = g.Object();
    a->members = {{"b", b}};
    b->members = {{"a", a}};
    EXPECT_EQ(JsonOf(a), "{\"b\":{\"a\":null}}");

    // The same object twice side by side is no cycle.
    Node* shared = g.Object({{"k", g.Number(1)}});
    // A converter that merely remembered every object it had met would turn the second one into
    // null. Only an object that encloses itself may be cut.
    EXPECT_EQ(JsonOf(g.Object({{"x", shared}, {"y", shared}})), "{\"x\":{\"k\":1},\"y\":{\"k\":1}}");
}

TEST(V8ValueToCefValueTest, DeepNestingIsCut) {
    Graph g;
    // The text lies under 1,000 arrays, and the checks below expect the conversion to end in null
    // before reaching it.
    const Node* value = g.String("bottom");
    for (int i = 0; i < 1000; ++i) {
        value = g.Array({value});
    }
    nlohmann::json converted = V8ValueToCefValue(FakeScriptValue(value));
    int depth = 0;
    const nlohmann::json* at = &converted;
    // Follows the first element down and counts the arrays, so that the depth reached can be
    // compared with the limit exactly.
    while (at->is_array()) {
        ++depth;
        at = &(*at)[0];
    }
    EXPECT_EQ(depth, kMaxNesting);
    EXPECT_TRUE(at->is_null());
}

TEST(V8ValueToCefValueTest, AValueThatFansOutEndsAfterABoundedCount) {
    // Forty levels of [a, a] hold 2^40 paths; the conversion stops after kMaxValues of them.
    Graph g;
    const Node* value = g.Number(1);
    // Each level uses the one before twice, so 41 nodes are enough. None contains itself, so the
    // check for cycles never stops the walk and only the count can.
    for (int i = 0; i < 40; ++i) {
        value = g.Array({value, value});
    }
    nlohmann::json converted = V8ValueToCefValue(FakeScriptValue(value));
    ASSERT_TRUE(converted.is_array());
    // Ten characters a value is a generous allowance for brackets, commas and nulls; the full
    // expansion would be far beyond it.
    EXPECT_LT(converted.dump().size(), 10u * kMaxValues);
}

TEST(V8ValueToCefValueTest, TextAfterTheFirstMebibyteBecomesNull) {
    // 3,000 strings and keys of 1,000 bytes each: only about 1 MiB of them is converted.
    Graph g;
    std::vector<const Node*> elements;
    for (int i = 0; i < 3000; ++i) {
        elements.push_back(g.String(std::string(1000, 's')));
    }
    const Node* list = g.Array(elements);
    std::vector<std::pair<std::string, const Node*>> members;
    for (int i = 0; i < 3000; ++i) {
        // The number in front keeps the keys distinct, which matters because equal keys would fall
        // together in the JSON object. With 995 letters behind it, a key has 996 to 999 bytes.
        members.emplace_back(std::to_string(i) + std::string(995, 'k'), g.Number(i));
    }
    const Node* object = g.Object(members);
    for (const Node* value : {list, object}) {
        const std::string text = V8ValueToCefValue(FakeScriptValue(value)).dump();
        // The upper limit of 2,097,152 bytes leaves room for quotes and nulls, yet lies below the
        // 3,000,000 or so that the full text would take.
        EXPECT_LE(text.size(), 1u << 21);
        EXPECT_GE(text.size(), 1u << 19);  // the first mebibyte is there
    }
}

TEST(BridgeFunctionsTest, ThirteenFunctionsInRegistrationOrder) {
    const char* properties[] = {"onLoginSuccess", "onLoginFailed", "onLoginCancel",  "gotoUrl",
                                "onClose",        "onCancel",      "onPcPaySuccess", "onPcPayFailed",
                                "onPcPayCancel",  "wqActv_cancel", "wqActv_commit",  "showCloseBtn",
                                "hideCloseBtns"};
    // Stops the test on a different count, since the loop below would otherwise read past the end
    // of the shorter list.
    ASSERT_EQ(kBridgeFunctions.size(), std::size(properties));
    for (size_t i = 0; i < kBridgeFunctions.size(); ++i) {
        EXPECT_STREQ(kBridgeFunctions[i].property, properties[i]);
    }
    // The last entry is the one whose property and name differ: scripts call hideCloseBtns, while
    // the message is called hideCloseBtn.
    EXPECT_STREQ(kBridgeFunctions[12].name, "hideCloseBtn");
}

TEST(BridgeFunctionsTest, EachFunctionSendsItsMessage) {
    Graph g;
    const Node* object = g.Object({{"a", g.Array({g.Number(1), g.Number(2)})}});
    struct Row {
        const char* function;
        const Node* first;     // nullptr: called without arguments
        const char* argument;  // nullptr: the message has none
    };
    // There are three kinds of function. The login ones send any value as JSON text, with "null"
    // for a missing one. gotoUrl and wqActv_commit send a string as it is, without quotes, and an
    // empty text for anything else, so 5 gives "" and not "5". The rest send no argument even when
    // given one.
    const Row rows[] = {
        {"onLoginSuccess", g.String("x"), "\"x\""},
        {"onLoginSuccess", object, "{\"a\":[1,2]}"},
        {"onLoginSuccess", nullptr, "null"},
        {"onLoginFailed", g.Number(5), "5"},
        {"onLoginCancel", g.Bool(true), "true"},
        {"onLoginCancel", g.Undefined(), "null"},
        {"gotoUrl", g.String("http://127.0.0.1/a"), "http://127.0.0.1/a"},
        {"gotoUrl", g.Number(5), ""},
        {"gotoUrl", nullptr, ""},
        {"wqActv_commit", g.String("code-1"), "code-1"},
        {"wqActv_commit", g.Object(), ""},
        {"wqActv_commit", nullptr, ""},
        {"onClose", g.String("ignored"), nullptr},
        {"onCancel", nullptr, nullptr},
        {"onPcPaySuccess", nullptr, nullptr},
        {"onPcPayFailed", nullptr, nullptr},
        {"onPcPayCancel", nullptr, nullptr},
        {"wqActv_cancel", nullptr, nullptr},
        {"showCloseBtn", nullptr, nullptr},
        {"hideCloseBtn", nullptr, nullptr},
    };
    std::set<std::string> covered;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.function);
        // A null pointer means a call without arguments, which is a different input from an
        // undefined value even though both end as "null".
        std::unique_ptr<FakeScriptValue> first =
            row.first ? std::make_unique<FakeScriptValue>(row.first) : nullptr;
        std::optional<ProcessMessage> message = MessageForCall(row.function, first.get());
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->name, row.function);
        if (row.argument == nullptr) {
            EXPECT_FALSE(message->argument.has_value());
        } else {
            EXPECT_EQ(message->argument, row.argument);
        }
        covered.insert(row.function);
    }
    // Compares the functions met in the rows with the whole table, so a function added without a
    // row here fails the test.
    EXPECT_EQ(covered.size(), kBridgeFunctions.size());
}

TEST(BridgeFunctionsTest, OtherNamesSendNothing) {
    // Names must match exactly: case and a trailing space count, and the property name
    // hideCloseBtns is not accepted in place of the message name.
    for (const char* name : {"hideCloseBtns", "gotourl", "GotoUrl", "", "onLoginSuccess "}) {
        EXPECT_FALSE(MessageForCall(name, nullptr).has_value()) << name;
    }
}

TEST(BridgeFunctionsTest, AValueThatIsNotWritableAsJsonSendsAnEmptyText) {
    Graph g;
    // The byte FF can't occur in UTF-8, so writing the converted string as JSON throws. The call
    // must still give its message, with an empty argument.
    FakeScriptValue broken(g.String("\xFF\xFE not UTF-8"));
    std::optional<ProcessMessage> message = MessageForCall("onLoginFailed", &broken);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->argument, "");
}

}  // namespace
}  // namespace webview::test
