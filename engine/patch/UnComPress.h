#pragma once
// Unpacks every file entry of a zip archive below a folder (zziplib, inflating through zlib).
// Runs on the patch engine's worker, one call at a time; holds at most one 10 MiB piece.
#include <string>

// True when every file entry was written below `target` (an empty entry gives an empty file).
// Folder entries are skipped. Each file is written beside its target and renamed over it, so a
// link standing at the target is replaced, never written through (links to folders on the way
// are followed). The entry named `heldName` (letter case aside), when given, goes to `heldPath`
// instead of below the target. Fails, writing nothing at all, when any entry name would leave the
// folder (absolute, drive form, `..`); fails on an unreadable archive, a target file that cannot
// be written whole, or an entry that yields fewer bytes than it declares (the files written
// before stay).
bool UnComPress(std::string zipPath, std::string target, const std::string& heldName = "",
                const std::string& heldPath = "");
