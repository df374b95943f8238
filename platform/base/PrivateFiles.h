#pragma once
// A folder that only this user can enter, and program copies created there exclusively, for a
// program that runs a copy of itself from the temporary folder: nobody else can have put a file
// or a link there, and nothing is written through a link. Thread-safe; failing calls set the
// last error.
#include <string>

namespace plat {

// Creates the folder (mode 0700) when it is missing. True when it is a folder, not a link, owned
// by this user and closed to everyone else; otherwise false with kErrorAccessDenied (and the
// folder is left as it is).
bool CreatePrivateFolder(const std::string& path);

// Copies `source` to a new file `target` with mode 0700, created exclusively and never through a
// link; false with kErrorFileExists when anything (a link too) is at `target` already, and no
// partial copy is left behind on a failure.
bool CopyFileExclusive(const std::string& source, const std::string& target);

}  // namespace plat
