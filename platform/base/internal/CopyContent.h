#pragma once
// Inside the layer only: copying one open file's whole content to another.
namespace plat::detail {

// Reads `in` to its end and writes it all to `out` (both at their current offsets); false with
// errno set when a read or write failed.
bool CopyContent(int in, int out);

}  // namespace plat::detail
