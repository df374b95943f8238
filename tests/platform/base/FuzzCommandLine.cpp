// Splitting never faults, and joining the arguments of a split line splits back to the same ones.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/Process.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments = plat::SplitCommandLine(line);
    if (arguments.empty())
        return 0;
    arguments[0] = "program";  // a program name cannot hold every character, the arguments can
    if (plat::SplitCommandLine(plat::JoinCommandLine(arguments)) != arguments)
        __builtin_trap();
    return 0;
}
