#pragma once
// A read-only view of one value of a page's script, as the bridge converts it. The script engine's
// own values (JscScriptValue.h) and the tests' stand-ins implement it. Used on the script's thread.
#include <memory>
#include <string>
#include <vector>

class ScriptValue {
public:
    virtual ~ScriptValue() = default;

    virtual bool IsNull() const = 0;
    virtual bool IsUndefined() const = 0;
    virtual bool IsBool() const = 0;
    virtual bool IsNumber() const = 0;
    virtual bool IsString() const = 0;
    virtual bool IsArray() const = 0;
    // Any object: plain objects, arrays, functions, dates.
    virtual bool IsObject() const = 0;

    virtual bool GetBoolValue() const = 0;
    virtual double GetDoubleValue() const = 0;
    // The text of a string; "" for any other value.
    virtual std::string GetStringValue() const = 0;

    virtual int GetArrayLength() const = 0;
    virtual std::unique_ptr<ScriptValue> GetValue(int index) const = 0;
    // The object's own enumerable keys.
    virtual std::vector<std::string> GetKeys() const = 0;
    virtual std::unique_ptr<ScriptValue> GetValue(const std::string& key) const = 0;

    // Equal for two views of one script object while both live; nullptr for a value that is not
    // an object.
    virtual const void* Identity() const = 0;
};
