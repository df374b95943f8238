#pragma once
// Converts a script value into a JSON value, the first matching rule deciding: null; a boolean; a
// number that is a signed 32-bit integer; one that is an unsigned 32-bit integer, kept as the
// signed integer of the same bits; any other number as a double; a string; an array as a list of
// its converted elements; any other object as an object of its converted values by key; anything
// else (undefined) as null.
//
// The conversion is bounded: a value that is its own ancestor (a cycle), one nested deeper than
// kMaxNesting, and every value after the first kMaxValues become null, so that no page's value can
// make it run without end or fill the memory.
#include <nlohmann/json.hpp>

#include "webview/ScriptValue.h"

inline constexpr int kMaxNesting = 64;
inline constexpr int kMaxValues = 100000;
// Text (strings and keys) is converted up to this many bytes in all; later text becomes null and
// an object's later keys are left out.
inline constexpr size_t kMaxTextBytes = size_t{1} << 20;

nlohmann::json V8ValueToCefValue(const ScriptValue& value);
