#pragma once
// Inside the layer only: how a folder lock reaches the one child it is handed to. The child gets
// the lock's descriptor at a fixed number, and a variable that says so, which only that child's
// environment holds and its InitProcess removes.
namespace plat {

inline constexpr const char* kHandedFolderLockVariable = "VELMORA_FOLDER_LOCK";
inline constexpr int kHandedFolderLockDescriptor = 3;

}  // namespace plat
