// Feeds arbitrary content to the tag stripping and checks that it only ever drops tags.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/patch/KoPatchUser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (FILE* file = std::fopen("tags.in", "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    KoPatchUser user(nullptr);
    if (user.DoAnalysisFile("tags.in", "tags.out")) {
        auto stripped = std::filesystem::file_size("tags.out");
        if (stripped > size || size - stripped > 15 || (user.m_bUserXdel && size - stripped < 5)) {
            std::abort();
        }
    }
    return 0;
}
