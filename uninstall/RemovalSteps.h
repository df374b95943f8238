#pragma once
// The single steps of a removal. Files and folders are reached only through the open install
// folder (platform/base/FolderTree.h), never through a link; their paths in the lists are
// relative to it. Any thread, one removal at a time.
#include <string>
#include <vector>

#include "platform/base/FolderTree.h"
#include "platform/base/Registry.h"

// Appends everything below `folder` (relative; "" for the install folder): each sub-folder to
// `folders` and then its own content, before the listing of `folder` goes on; a link to a folder
// to `folders` without entering it (it is removed as a link); every other entry, other links
// included, to `files`. A folder that cannot be listed (a folder mounted here, of another file
// system or bound from this one, among them) adds nothing. False, at once, when a folder met is
// one of `shared` (home reached through a bind mount, say): then nothing may be removed.
bool CollectFiles(plat::FolderTree& tree, const std::string& folder,
                  const std::vector<plat::FileIdentity>& shared, std::vector<std::string>& files,
                  std::vector<std::string>& folders);

// Deletes the key and all its sub-keys, deepest first; true also when the key does not exist,
// false for an empty path, a key that cannot be opened, a sub-key that cannot be deleted or one
// still listed after its deletion (a damaged store). The last error says why.
bool DeleteRegKeyTree(plat::Hive hive, const std::wstring& keyPath);

// Deletes the shortcut named `linkName` in the install folder, and on the desktop and in the start
// menu when it starts `launcherPath` there; missing ones and failures are ignored. No folder is
// made.
void DeleteShortcuts(plat::FolderTree& installFolder, const std::wstring& linkName,
                     const std::wstring& launcherPath);

// Deletes one file as hard as it can: plainly; then whatever its own mode, its folder made
// writable where it refuses (the file's mode never changes); then as an open with delete-on-close.
// False when all three failed.
bool ForceDeleteFile(plat::FolderTree& tree, const std::string& path);
