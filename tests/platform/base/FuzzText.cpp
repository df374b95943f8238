// Any bytes convert without a fault, and what comes out is valid text that converts back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = plat::WideToUtf8(plat::Utf8ToWide(bytes));
    if (plat::WideToUtf8(plat::Utf8ToWide(utf8)) != utf8)
        __builtin_trap();
    const std::string fromGbk = plat::Cp936ToUtf8(bytes);
    if (plat::WideToUtf8(plat::Utf8ToWide(fromGbk)) != fromGbk)
        __builtin_trap();
    const std::wstring fromUtf16 = plat::Utf16LeToWide(bytes);
    if (plat::Utf16LeToWide(plat::WideToUtf16Le(fromUtf16)) != fromUtf16)
        __builtin_trap();
    plat::Utf8ToCp936(bytes);
    plat::ToLowerUtf8(bytes);
    return 0;
}
