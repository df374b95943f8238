#pragma once
// Internal to platform/ui: bitmaps kept without their 14-byte file header, as Windows keeps them
// in resources and icon files.
#include <cstddef>
#include <vector>

namespace plat::detail {

// The bitmap with a file header in front, ready for Image::Decode; empty when the data does not
// start with a bitmap information header.
std::vector<unsigned char> WithBmpFileHeader(const unsigned char* data, size_t size);

}  // namespace plat::detail
