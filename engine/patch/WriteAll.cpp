/*
 * Walks the buffer slice by slice and stops at the first short write; 2.5 MiB goes as 1, 1 and 0.5
 * MiB.
 */
#include "engine/patch/WriteAll.h"

#include <algorithm>

bool WriteAll(FILE* file, const void* data, size_t size) {
    constexpr size_t kSlice = 1u << 20;
    const char* bytes = static_cast<const char*>(data);
    for (size_t offset = 0; offset < size; offset += kSlice) {
        size_t slice = std::min(kSlice, size - offset);
        if (std::fwrite(bytes + offset, 1, slice, file) != slice) {
            return false;
        }
    }
    return true;
}
