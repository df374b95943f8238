// The bridge in JavaScriptCore itself (no page process, no display): the functions on the global
// object, the messages their calls send, the values as the engine hands them over.
#include <gtest/gtest.h>

#include "webview/CWQRenderV8Hander.h"

namespace {

class JscBridgeTest : public testing::Test {
protected:
    void SetUp() override {
        // One machine for the whole run, never ended: the engine's own teardown trips the
        // undefined-behaviour checks through a standard-library template that it shares with us.
        static JSCVirtualMachine* machine = jsc_virtual_machine_new();
        context = jsc_context_new_with_virtual_machine(machine);
        CWQRenderV8Hander::GetInstance().RegisterFunctions(
            context, [this](const ProcessMessage& message) { sent.push_back(message); });
    }
    void TearDown() override { g_object_unref(context); }

    // The script's result as text.
    std::string Run(const std::string& code) {
        JSCValue* result = jsc_context_evaluate(context, code.c_str(), -1);
        char* text = jsc_value_to_string(result);
        std::string answer = text != nullptr ? text : "";
        g_free(text);
        g_object_unref(result);
        EXPECT_EQ(jsc_context_get_exception(context), nullptr) << code;
        return answer;
    }

    JSCContext* context = nullptr;
    std::vector<ProcessMessage> sent;
};

TEST_F(JscBridgeTest, CallsSendTheirMessageWithTheEnginesValues) {
    struct Row {
        const char* script;
        const char* name;
        const char* argument;  // nullptr: none
    };
    const Row rows[] = {
        {"onLoginSuccess('x')", "onLoginSuccess", "\"x\""},
        {"onLoginSuccess({a: [1, 2]})", "onLoginSuccess", "{\"a\":[1,2]}"},
        {"onLoginSuccess()", "onLoginSuccess", "null"},
        {"onLoginFailed(undefined)", "onLoginFailed", "null"},
        {"onLoginFailed(2147483647)", "onLoginFailed", "2147483647"},
        {"onLoginFailed(2147483648)", "onLoginFailed", "-2147483648"},
        {"onLoginFailed(4294967295)", "onLoginFailed", "-1"},
        {"onLoginFailed(-5)", "onLoginFailed", "-5"},
        {"onLoginFailed(0.25)", "onLoginFailed", "0.25"},
        {"onLoginCancel([1, 'a', null, undefined, true, [false]])", "onLoginCancel",
         "[1,\"a\",null,null,true,[false]]"},
        {"onLoginCancel({s: '\\u5f20\\u4e09', n: {m: null}})", "onLoginCancel",
         "{\"n\":{\"m\":null},\"s\":\"\xE5\xBC\xA0\xE4\xB8\x89\"}"},
        {"onLoginCancel(function () {})", "onLoginCancel", "{}"},
        {"onLoginSuccess((() => { const a = {n: 1}; a.self = a; return a; })())", "onLoginSuccess",
         "{\"n\":1,\"self\":null}"},
        {"onLoginSuccess((() => { const a = [1]; a.push(a); return a; })())", "onLoginSuccess", "[1,null]"},
        {"gotoUrl('a', 'b')", "gotoUrl", "a"},
        {"gotoUrl(5)", "gotoUrl", ""},
        {"gotoUrl()", "gotoUrl", ""},
        {"wqActv_commit({})", "wqActv_commit", ""},
        {"wqActv_commit('code')", "wqActv_commit", "code"},
        {"wqActv_commit((() => { const a = {}; a.a = a; return a; })())", "wqActv_commit", ""},
        {"onClose('ignored')", "onClose", nullptr},
        {"onCancel()", "onCancel", nullptr},
        {"onPcPaySuccess()", "onPcPaySuccess", nullptr},
        {"onPcPayFailed()", "onPcPayFailed", nullptr},
        {"onPcPayCancel()", "onPcPayCancel", nullptr},
        {"wqActv_cancel()", "wqActv_cancel", nullptr},
        {"showCloseBtn()", "showCloseBtn", nullptr},
        {"hideCloseBtns()", "hideCloseBtn", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        sent.clear();
        EXPECT_EQ(Run(std::string("typeof ") + row.script), "undefined") << "every call returns undefined";
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].name, row.name);
        if (row.argument == nullptr) {
            EXPECT_FALSE(sent[0].argument.has_value());
        } else {
            EXPECT_EQ(sent[0].argument, row.argument);
        }
    }
}

TEST_F(JscBridgeTest, TheFunctionsAreOrdinaryPropertiesOfTheGlobalObject) {
    EXPECT_EQ(Run("Object.keys(globalThis).join(',')"),
              "onLoginSuccess,onLoginFailed,onLoginCancel,gotoUrl,onClose,onCancel,onPcPaySuccess,"
              "onPcPayFailed,onPcPayCancel,wqActv_cancel,wqActv_commit,showCloseBtn,hideCloseBtns");
    EXPECT_EQ(Run("typeof hideCloseBtn"), "undefined");
    EXPECT_EQ(Run("hideCloseBtns.name"), "hideCloseBtn");
    EXPECT_EQ(Run("JSON.stringify(Object.getOwnPropertyDescriptor(globalThis, 'gotoUrl'), "
                  "['writable', 'enumerable', 'configurable'])"),
              "{\"writable\":true,\"enumerable\":true,\"configurable\":true}");
    // A page may replace or remove them.
    EXPECT_EQ(Run("onClose = 1; delete globalThis.gotoUrl; typeof onClose + typeof gotoUrl"),
              "numberundefined");
    EXPECT_TRUE(sent.empty());
}

TEST_F(JscBridgeTest, NothingTheBridgeMeetsReachesTheScriptAsAnException) {
    EXPECT_EQ(
        Run("(function () { try { onLoginSuccess({get a() { throw new Error('no'); }}); return 'went on'; }"
            " catch (e) { return 'threw'; } })()"),
        "went on");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "onLoginSuccess");
}

TEST_F(JscBridgeTest, AHugeSparseArrayEndsInBoundedTime) {
    Run("const big = []; big.length = 4294967295; onLoginSuccess(big)");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].argument->substr(0, 10), "[null,null");
}

TEST(CWQRenderV8HanderTest, UnknownNamesSendNothingAndStillAnswerTrue) {
    int calls = 0;
    EXPECT_TRUE(CWQRenderV8Hander::GetInstance().Execute("hideCloseBtns", nullptr,
                                                         [&](const ProcessMessage&) { ++calls; }));
    EXPECT_TRUE(CWQRenderV8Hander::GetInstance().Execute("gotoUrl", nullptr,
                                                         [&](const ProcessMessage&) { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(&CWQRenderV8Hander::GetInstance(), &CWQRenderV8Hander::GetInstance());
}

}  // namespace
