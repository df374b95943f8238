#pragma once
// Inside the layer only: last-error values for failed calls on mapped (native) paths.
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace plat::detail {

// Sets the last error for errno `err` on `nativePath`: a missing file whose folder is missing too
// gives kErrorPathNotFound, as Windows does. Returns the code.
uint32_t SetPathError(int err, const std::string& nativePath);

// stat and lstat of a native path that also set the last error (as SetPathError) when they fail.
bool StatPath(const std::string& nativePath, struct stat* st);
bool LstatPath(const std::string& nativePath, struct stat* st);

// True when the entry at the native path is a regular file without the owner write bit.
bool IsReadOnlyFile(const std::string& nativePath);

}  // namespace plat::detail
