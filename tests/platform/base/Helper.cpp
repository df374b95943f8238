// A child process for the platform tests. Modes (the first argument):
//   command-line            prints GetCommandLine() between '[' and ']'
//   variable                prints the carrier variable as left after InitProcess ("[]": none)
//   write <bytes>           writes that many bytes of a fixed pattern to standard output
//   silent                  writes nothing and exits with 7
//   exit <code>             exits with that code
//   sleep <ms>              sleeps, then exits 0
//   set-value <fill> <n>    sets "Race"\"Blob" in the user hive <n> times to 64 KiB of <fill>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Process.h"
#include "platform/base/Registry.h"

namespace {
int WritePattern(long long count) {
    std::string block(65536, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>('a' + i % 26);
    while (count > 0) {
        size_t n = static_cast<size_t>(std::min<long long>(count, static_cast<long long>(block.size())));
        if (fwrite(block.data(), 1, n, stdout) != n)
            return 1;
        count -= static_cast<long long>(n);
    }
    return 0;
}

int SetValues(char fill, int times) {
    std::string blob(65536, fill);
    for (int i = 0; i < times; ++i) {
        plat::RegKeyPtr key;
        if (plat::RegCreateKey(plat::Hive::CurrentUser, L"Race", 0, key) != 0)
            return 2;
        if (key->SetValue(L"Blob", plat::kRegBinary, blob.data(), static_cast<uint32_t>(blob.size())) != 0)
            return 3;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "command-line") {
        printf("[%s]", plat::GetCommandLine().c_str());
        return 0;
    }
    if (mode == "variable") {
        const char* value = getenv("VELMORA_COMMAND_LINE");
        printf("[%s]", value ? value : "");
        return 0;
    }
    if (mode == "write" && argc > 2)
        return WritePattern(atoll(argv[2]));
    if (mode == "silent")
        return 7;
    if (mode == "exit" && argc > 2)
        return atoi(argv[2]);
    if (mode == "sleep" && argc > 2) {
        plat::Sleep(static_cast<uint32_t>(atoi(argv[2])));
        return 0;
    }
    if (mode == "set-value" && argc > 3)
        return SetValues(argv[2][0], atoi(argv[3]));
    fprintf(stderr, "unknown mode\n");
    return 100;
}
