#pragma once
// Inside the layer only: the mode a file the suite writes gets from its first bytes (Files.h,
// SetProgramMode).
#include <sys/types.h>

namespace plat::detail {

// `mode` with the execute bits set where it has read bits when the open file `fd` starts with an
// ELF header or "#!", and cleared otherwise. Reads at offset 0 without moving the file position.
mode_t ProgramModeOf(int fd, mode_t mode);

// Gives the regular file at the native path the mode above; links and folders are left alone.
bool ApplyProgramMode(const char* nativePath);

}  // namespace plat::detail
