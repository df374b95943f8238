// Feeds arbitrary bytes to the block decoder and, as a whole container, to DoUnLzma.
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "engine/patch/KoPatchUser.h"
#include "engine/patch/LzmaBlockFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t length = 0;
    unsigned char* out = nullptr;
    DecodeLzmaBlock(data, &length, size, &out);

    std::filesystem::create_directories("TempUpdata/Unzip");
    if (FILE* file = std::fopen("TempUpdata/Unzip/f.bin", "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        KoPatchUser user(nullptr);
        user.DoUnLzma("f.bin", "TempUpdata/f.out");
    }
    return 0;
}
