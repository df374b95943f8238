#pragma once
// Inside the layer only: the user's folders from the environment, with the XDG defaults.
#include <string>

namespace plat::detail {

// The value of `variable` when it is an absolute path, else "".
std::string AbsoluteFromEnvironment(const char* variable);

// $HOME, else the home of the user's password entry, else "/tmp".
std::string HomeFolder();

// $variable, else the home folder joined with `fallbackBelowHome` (".config", ".local/share").
std::string XdgFolder(const char* variable, const char* fallbackBelowHome);

}  // namespace plat::detail
