#pragma once
// Inside the layer only: copying one open file's whole content to another, and writing a buffer.
#include <cstddef>

namespace plat::detail {

// Reads `in` to its end and writes it all to `out` (both at their current offsets); false with
// errno set when a read or write failed.
bool CopyContent(int in, int out);

// Writes all `size` bytes at the file's offset, going on after short writes and interruptions;
// false with errno set when a write failed.
bool WriteAll(int fd, const char* data, size_t size);

}  // namespace plat::detail
