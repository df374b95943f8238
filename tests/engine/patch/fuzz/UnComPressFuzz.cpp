// Feeds arbitrary bytes as a zip archive to the unpacker; nothing may appear outside its target.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/patch/UnComPress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    fs::remove_all("fuzz_zip");
    fs::create_directories("fuzz_zip/target");
    if (FILE* file = std::fopen("fuzz_zip/in.zip", "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    UnComPress("fuzz_zip/in.zip", "fuzz_zip/target");
    for (const auto& entry : fs::directory_iterator("fuzz_zip")) {
        if (entry.path().filename() != "target" && entry.path().filename() != "in.zip") {
            std::abort();
        }
    }
    return 0;
}
