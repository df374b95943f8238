// The bridge in JavaScriptCore itself (no page process, no display): the functions on the global
// object, the messages their calls send, the values as the engine hands them over.
#include <gtest/gtest.h>

#include <new>

#include "webview/CWQRenderV8Hander.h"

namespace {

class JscBridgeTest : public testing::Test {
protected:
    void SetUp() override {
        // One machine for the whole run, never ended: the engine's own teardown trips the
        // undefined-behaviour checks through a standard-library template that it shares with us.
        static JSCVirtualMachine* machine = jsc_virtual_machine_new();
        // Each test has a new context, and with it a new global object, so functions that one test
        // replaces or deletes are back for the next.
        context = jsc_context_new_with_virtual_machine(machine);
        // The callback keeps a pointer to this fixture, so no script may run in the context after
        // the test has ended.
        CWQRenderV8Hander::GetInstance().RegisterFunctions(
            context, [this](const ProcessMessage& message) { sent.push_back(message); });
    }
    void TearDown() override { g_object_unref(context); }

    // The script's result as text.
    std::string Run(const std::string& code) {
        // The -1 tells the engine to take the code up to its terminating zero. The result belongs
        // to the caller and is released below.
        JSCValue* result = jsc_context_evaluate(context, code.c_str(), -1);
        // A newly allocated string that must be freed with g_free; it is null when the conversion
        // fails.
        char* text = jsc_value_to_string(result);
        std::string answer = text != nullptr ? text : "";
        g_free(text);
        g_object_unref(result);
        // An exception that the script didn't catch stays in the context, so every script run
        // through here is also checked for ending without one.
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
    // The arguments pass through real engine values here, and the results follow the same rules as
    // with the fake ones: 2147483648 wraps to -2147483648, and an object that contains itself gets
    // null in that place. Of several arguments only the first is used, so gotoUrl('a', 'b') sends
    // "a".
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
        // All rows share one context and one list, so the messages of the row before are removed
        // first.
        sent.clear();
        // The operator applies to the result of the call, so the function still runs and its
        // message is sent while the script gets the type of what came back.
        EXPECT_EQ(Run(std::string("typeof ") + row.script), "undefined") << "every call returns undefined";
        // Must hold before sent[0] is read; it also shows that one call sends no more than one
        // message.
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
    // Lists the enumerable properties in the order they were added, so both the set and the order
    // of registration are checked.
    EXPECT_EQ(Run("Object.keys(globalThis).join(',')"),
              "onLoginSuccess,onLoginFailed,onLoginCancel,gotoUrl,onClose,onCancel,onPcPaySuccess,"
              "onPcPayFailed,onPcPayCancel,wqActv_cancel,wqActv_commit,showCloseBtn,hideCloseBtns");
    EXPECT_EQ(Run("typeof hideCloseBtn"), "undefined");
    // The function object carries the message name, while the property it is stored under has the
    // additional "s".
    EXPECT_EQ(Run("hideCloseBtns.name"), "hideCloseBtn");
    // The list of names limits the output to these three attributes and fixes their order, which
    // keeps the function itself out of the text.
    EXPECT_EQ(Run("JSON.stringify(Object.getOwnPropertyDescriptor(globalThis, 'gotoUrl'), "
                  "['writable', 'enumerable', 'configurable'])"),
              "{\"writable\":true,\"enumerable\":true,\"configurable\":true}");
    // A page may replace or remove them.
    EXPECT_EQ(Run("onClose = 1; delete globalThis.gotoUrl; typeof onClose + typeof gotoUrl"),
              "numberundefined");
    // The scripts above only look at the functions or replace them, and none of that may send a
    // message.
    EXPECT_TRUE(sent.empty());
}

TEST_F(JscBridgeTest, NothingTheBridgeMeetsReachesTheScriptAsAnException) {
    // Reading the member throws inside the bridge while it converts the argument. The script must
    // carry on after the call, and the message is still sent.
    EXPECT_EQ(
        Run("(function () { try { onLoginSuccess({get a() { throw new Error('no'); }}); return 'went on'; }"
            " catch (e) { return 'threw'; } })()"),
        "went on");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "onLoginSuccess");
}

// The first array has the greatest length JavaScript allows, 2^32 - 1, with nothing stored in it;
// visiting every place would take far too long. The slice of three shows that the bridge still
// works afterwards, its empty places arriving as null.
TEST_F(JscBridgeTest, AHugeSparseArrayEndsInBoundedTime) {
    // Converted up to the count bound; its text, above 64 KiB, is then dropped.
    Run("const big = []; big.length = 4294967295; onLoginSuccess(big); onLoginSuccess(big.slice(0, 3))");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].argument, "[null,null,null]");
}

// The limit itself still passes: 65,536 characters are sent and 65,537 are not. The two other long
// texts show that the bound also holds for JSON text and for wqActv_commit.
TEST_F(JscBridgeTest, AnArgumentAbove64KiBIsDroppedBeforeItIsSent) {
    Run("gotoUrl('x'.repeat(65536)); gotoUrl('x'.repeat(65537));"
        "onLoginSuccess('y'.repeat(70000)); wqActv_commit('z'.repeat(100000)); onClose()");
    // Two of the five calls arrive. The last one has no argument and gets through, so a dropped
    // message doesn't hold up those after it.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, "gotoUrl");
    EXPECT_EQ(sent[0].argument->size(), 65536u);
    EXPECT_EQ(sent[1].name, "onClose");
}

TEST_F(JscBridgeTest, TheConversionStopsAfterAMebibyteOfText) {
    // 4 MiB of strings (the conversion's count bound alone would take them all): what is
    // converted holds at most 1 MiB of text, and nothing of it is sent, being above 64 KiB.
    Run("onLoginSuccess(Array.from({length: 4096}, (_, i) => ({['k' + i]: 'v'.repeat(1024)})))");
    // Dropping the message must also go unnoticed by the script: Run has already checked that no
    // exception was left behind.
    EXPECT_TRUE(sent.empty());
}

// A value whose reading fails as memory running out would.
class ExhaustedValue : public ScriptValue {
public:
    bool IsNull() const override { return false; }
    bool IsUndefined() const override { return false; }
    bool IsBool() const override { return false; }
    bool IsNumber() const override { return false; }
    // Claiming to be a string leads the bridge to GetStringValue, the one method here that throws.
    bool IsString() const override { return true; }
    bool IsArray() const override { return false; }
    bool IsObject() const override { return false; }
    bool GetBoolValue() const override { return false; }
    double GetDoubleValue() const override { return 0; }
    std::string GetStringValue() const override { throw std::bad_alloc(); }
    int GetArrayLength() const override { return 0; }
    std::unique_ptr<ScriptValue> GetValue(int) const override { return nullptr; }
    std::vector<std::string> GetKeys() const override { return {}; }
    std::unique_ptr<ScriptValue> GetValue(const std::string&) const override { return nullptr; }
    const void* Identity() const override { return nullptr; }
};

TEST(CWQRenderV8HanderTest, AFailureInsideACallSendsNothingAndEndsNothing) {
    ExhaustedValue exhausted;
    int calls = 0;
    // The names cover both ways an argument is read: onLoginSuccess turns it into JSON, while the
    // other two take the string directly.
    for (const char* name : {"gotoUrl", "onLoginSuccess", "wqActv_commit"}) {
        // Execute must keep the exception to itself and still return true, without calling the
        // sender.
        EXPECT_TRUE(CWQRenderV8Hander::GetInstance().Execute(name, &exhausted, [&](const ProcessMessage&) {
            ++calls;
        })) << name;
    }
    EXPECT_EQ(calls, 0);
}

TEST(CWQRenderV8HanderTest, UnknownNamesSendNothingAndStillAnswerTrue) {
    int calls = 0;
    // Execute goes by the message name, so the property name hideCloseBtns is unknown to it. The
    // answer is true all the same, which means that the result can't be used to tell whether
    // anything was sent.
    EXPECT_TRUE(CWQRenderV8Hander::GetInstance().Execute("hideCloseBtns", nullptr,
                                                         [&](const ProcessMessage&) { ++calls; }));
    EXPECT_TRUE(CWQRenderV8Hander::GetInstance().Execute("gotoUrl", nullptr,
                                                         [&](const ProcessMessage&) { ++calls; }));
    // The one message is gotoUrl's, which is sent even without an argument.
    EXPECT_EQ(calls, 1);
    // Both calls must give the same object, since the address is compared and not the content.
    EXPECT_EQ(&CWQRenderV8Hander::GetInstance(), &CWQRenderV8Hander::GetInstance());
}

}  // namespace
