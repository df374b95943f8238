/*
 * Reads up to one byte more than a version file may hold, so a completely filled buffer shows that
 * the file is too long. On failure the caller's text stays as it was.
 */
#include "Procedure/VersionFile.h"

#include <cstdio>
#include <cstring>

#include "engine/core/FileHelpers.h"
#include "platform/base/Files.h"

bool ReadVersionFile(const std::string& path, std::string& version) {
    constexpr size_t kBufferSize = 64;
    FILE* file = plat::OpenFile(path, "rb");
    if (file == nullptr) {
        return false;
    }
    char buffer[kBufferSize] = {};
    const size_t count = std::fread(buffer, 1, kBufferSize, file);
    std::fclose(file);
    if (count == kBufferSize) {
        return false;
    }
    // Bytes after an inner NUL are dropped before the blanks are removed.
    version.assign(buffer, strnlen(buffer, kBufferSize));
    TrimText(version);
    return true;
}
