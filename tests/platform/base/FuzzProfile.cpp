// Any file content parses without a fault; writing a value and reading the text back finds it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/internal/ProfileDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::detail::ProfileDocument document;
    document.LoadText(std::string(reinterpret_cast<const char*>(data), size));
    for (const std::string& section : document.SectionNames()) {
        for (const std::string& key : document.KeyNames(section))
            document.Value(section, key);
    }
    document.SetValue("Fuzz", "Key", "value");
    plat::detail::ProfileDocument reread;
    reread.LoadText(document.Text());
    if (reread.Value("fuzz", "key") != std::optional<std::string>("value"))
        __builtin_trap();
    return 0;
}
