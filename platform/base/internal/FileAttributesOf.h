#pragma once
// Inside the layer only: Windows attributes of an entry from its lstat data and plain name.
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace plat::detail {

uint32_t AttributesOf(const struct stat& st, const std::string& name);

}  // namespace plat::detail
