#pragma once
// A script value of JavaScriptCore (the engine of WebKit's page processes) seen as a ScriptValue.
// JavaScriptCore hands out one wrapper per script object while any reference to it lives, so the
// wrapper is the object's identity. Page-process thread only.
#include <jsc/jsc.h>

#include "webview/ScriptValue.h"

class JscScriptValue : public ScriptValue {
public:
    // Adopts the reference that the caller owns.
    explicit JscScriptValue(JSCValue* value) : value_(value) {}
    ~JscScriptValue() override { g_object_unref(value_); }
    JscScriptValue(const JscScriptValue&) = delete;
    JscScriptValue& operator=(const JscScriptValue&) = delete;

    bool IsNull() const override { return jsc_value_is_null(value_); }
    bool IsUndefined() const override { return jsc_value_is_undefined(value_); }
    bool IsBool() const override { return jsc_value_is_boolean(value_); }
    bool IsNumber() const override { return jsc_value_is_number(value_); }
    bool IsString() const override { return jsc_value_is_string(value_); }
    bool IsArray() const override { return jsc_value_is_array(value_); }
    bool IsObject() const override { return jsc_value_is_object(value_); }

    bool GetBoolValue() const override { return jsc_value_to_boolean(value_); }
    double GetDoubleValue() const override { return jsc_value_to_double(value_); }
    std::string GetStringValue() const override;

    int GetArrayLength() const override;
    std::unique_ptr<ScriptValue> GetValue(int index) const override;
    std::vector<std::string> GetKeys() const override;
    std::unique_ptr<ScriptValue> GetValue(const std::string& key) const override;

    const void* Identity() const override { return IsObject() ? value_ : nullptr; }

private:
    JSCValue* const value_;
};
