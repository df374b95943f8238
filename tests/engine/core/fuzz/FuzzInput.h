#pragma once
// Puts a fuzz input into a file of the private temporary folder, for the readers that take paths.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/Files.h"

inline std::string WriteFuzzInput(const char* name, const uint8_t* data, size_t size) {
    const std::string path = plat::GetTempFolder() + name;
    FILE* file = plat::OpenFile(path, "wb");
    if (file != nullptr) {
        if (size > 0) {
            fwrite(data, 1, size, file);
        }
        fclose(file);
    }
    return path;
}
