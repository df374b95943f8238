#pragma once
// Inside the layer only: the environment variable that carries a child's exact command-line text
// from CreateProcess to the child's InitProcess, which reads and removes it.
namespace plat {

inline constexpr const char* kCommandLineVariable = "VELMORA_COMMAND_LINE";

}  // namespace plat
