/*
 * Reads script values through JavaScriptCore's C interface. Property reads return owned
 * references, which pass to a new JscScriptValue or are released here; C strings are copied before
 * they are freed.
 */
#include "webview/JscScriptValue.h"

#include <climits>

std::string JscScriptValue::GetStringValue() const {
    // Without this check the engine would convert other values as well, turning 42 into "42".
    if (!IsString()) {
        return std::string();
    }
    char* text = jsc_value_to_string(value_);
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
}

int JscScriptValue::GetArrayLength() const {
    JSCValue* length = jsc_value_object_get_property(value_, "length");
    double count = jsc_value_to_double(length);
    g_object_unref(length);
    // The range is tested before the cast, as casting an outsized double is undefined: 4294967295
    // gives INT_MAX, while NaN and negatives give 0.
    return count >= 0 && count <= INT_MAX ? static_cast<int>(count) : (count > INT_MAX ? INT_MAX : 0);
}

std::unique_ptr<ScriptValue> JscScriptValue::GetValue(int index) const {
    return std::make_unique<JscScriptValue>(
        jsc_value_object_get_property_at_index(value_, static_cast<guint>(index)));
}

std::vector<std::string> JscScriptValue::GetKeys() const {
    std::vector<std::string> keys;
    // May be null for an object without properties; the loop and g_strfreev both accept that.
    char** names = jsc_value_object_enumerate_properties(value_);
    for (char** name = names; name != nullptr && *name != nullptr; ++name) {
        keys.emplace_back(*name);
    }
    g_strfreev(names);
    return keys;
}

std::unique_ptr<ScriptValue> JscScriptValue::GetValue(const std::string& key) const {
    return std::make_unique<JscScriptValue>(jsc_value_object_get_property(value_, key.c_str()));
}
