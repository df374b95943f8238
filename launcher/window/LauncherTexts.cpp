/*
 * Formats and parses in narrow UTF-8 and widens the result last, so callers can pass narrow "%s"
 * arguments and still get text for the window.
 */
#include "launcher/window/LauncherTexts.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/base/Text.h"

std::wstring FormatText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measure;
    // The measuring call uses up its list, so it runs on a copy and the original stays whole for
    // the second call.
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    // A formatting error gives a negative length and ends as an empty text.
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(arguments);
    return plat::Utf8ToWide(text);
}

std::wstring MessageText(uintptr_t pointer) {
    const char* text = reinterpret_cast<const char*>(pointer);
    return text == nullptr ? std::wstring() : plat::Utf8ToWide(text);
}

double MessageNumber(uintptr_t pointer) {
    const char* text = reinterpret_cast<const char*>(pointer);
    double value = 0;
    if (text == nullptr || std::sscanf(text, "%lf", &value) != 1) {
        return 0;
    }
    return value;
}
