#pragma once
// Programs of the system (nginx, xdotool) by their full path: the platform layer's process start
// never searches PATH, as Windows' does not. Thread-safe.
#include <string>

namespace velmora::tools {

// The first executable `name` in PATH, then in /usr/sbin and /sbin (where nginx lives); "" when
// there is none.
std::string ProgramOnPath(const std::string& name);

}  // namespace velmora::tools
