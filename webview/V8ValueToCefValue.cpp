/*
 * Converts a script value to JSON by walking it depth first. Convert handles simple values itself
 * and passes objects to List or Dictionary, which call Convert for their children. One Converter
 * serves one whole walk, so its counters limit all values and text together, and its stack of open
 * objects limits the depth and ends cycles. Values beyond a limit become null or are left out.
 */
#include "webview/V8ValueToCefValue.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

class Converter {
public:
    nlohmann::json Convert(const ScriptValue& value) {
        // The count is never lowered, so once it passes the limit, later values become null and
        // the loops below stop.
        if (++converted_ > kMaxValues) {
            return nullptr;
        }
        if (value.IsNull()) {
            return nullptr;
        }
        if (value.IsBool()) {
            return value.GetBoolValue();
        }
        if (value.IsNumber()) {
            return Number(value.GetDoubleValue());
        }
        if (value.IsString()) {
            std::string text = value.GetStringValue();
            return Spend(text.size()) ? nlohmann::json(std::move(text)) : nlohmann::json();
        }
        // Undefined ends here, as does any other value that no test above accepts.
        if (!value.IsObject()) {
            return nullptr;
        }
        const void* identity = value.Identity();
        // Only enclosing objects are compared: an object that holds itself as "self" gives
        // {"self": null}, but one listed twice side by side is converted twice.
        if (ancestors_.size() >= static_cast<size_t>(kMaxNesting) || IsAncestor(identity)) {
            return nullptr;
        }
        ancestors_.push_back(identity);
        nlohmann::json converted = value.IsArray() ? List(value) : Dictionary(value);
        ancestors_.pop_back();
        return converted;
    }

private:
    static nlohmann::json Number(double number) {
        // An integer as the script engine tells them apart: -0 is none.
        bool integral =
            std::isfinite(number) && std::trunc(number) == number && !(number == 0 && std::signbit(number));
        if (integral && number >= std::numeric_limits<int32_t>::min() &&
            number <= std::numeric_limits<int32_t>::max()) {
            return static_cast<int32_t>(number);
        }
        // Whole numbers from 2147483648 to 4294967295 keep their 32 bits but come out signed:
        // 4294967295 becomes -1. Larger ones stay doubles.
        if (integral && number >= 0 && number <= std::numeric_limits<uint32_t>::max()) {
            return static_cast<int32_t>(static_cast<uint32_t>(number));
        }
        return number;
    }

    bool IsAncestor(const void* identity) const {
        for (const void* ancestor : ancestors_) {
            if (ancestor == identity) {
                return true;
            }
        }
        return false;
    }

    nlohmann::json List(const ScriptValue& array) {
        nlohmann::json list = nlohmann::json::array();
        int length = array.GetArrayLength();
        // The limits are tested before each element, so a huge reported length cannot keep the
        // loop running; the list keeps what it has so far.
        for (int i = 0; i < length && converted_ <= kMaxValues && textBytes_ <= kMaxTextBytes; ++i) {
            std::unique_ptr<ScriptValue> element = array.GetValue(i);
            list.push_back(element ? Convert(*element) : nlohmann::json());
        }
        return list;
    }

    nlohmann::json Dictionary(const ScriptValue& object) {
        nlohmann::json dictionary = nlohmann::json::object();
        for (const std::string& key : object.GetKeys()) {
            // Keys use the text budget too; one that exceeds it is left out with all keys after
            // it.
            if (converted_ > kMaxValues || !Spend(key.size())) {
                break;
            }
            std::unique_ptr<ScriptValue> member = object.GetValue(key);
            dictionary[key] = member ? Convert(*member) : nlohmann::json();
        }
        return dictionary;
    }

    // Counts text against the budget; false once the budget is spent.
    bool Spend(size_t bytes) {
        // Refused text is counted as well, so after one refusal every later text is refused, even
        // a short one.
        textBytes_ += bytes;
        return textBytes_ <= kMaxTextBytes;
    }

    // The objects now being converted, outermost first. The calls in progress hold their views, so
    // these identities stay valid for comparison.
    std::vector<const void*> ancestors_;
    int converted_ = 0;
    size_t textBytes_ = 0;
};

}  // namespace

nlohmann::json V8ValueToCefValue(const ScriptValue& value) {
    return Converter().Convert(value);
}
