#pragma once
// The single steps of a removal. Files and folders are reached only through the open install
// folder (platform/base/FolderTree.h), never through a link; their paths in the lists are
// relative to it. Any thread, one removal at a time.
#include <string>
#include <vector>

#include "platform/base/FolderTree.h"
#include "platform/base/Registry.h"

// Appends everything below `folder` (relative; "" for the install folder): each sub-folder to
// `folders` and then its own content, before the listing of `folder` goes on; every other entry,
// a link included (removed as a link, never entered), to `files`. A folder that cannot be listed
// adds nothing. Always true.
bool CollectFiles(plat::FolderTree& tree, const std::string& folder, std::vector<std::string>& files,
                  std::vector<std::string>& folders);

// Deletes the key and all its sub-keys, deepest first; true also when the key does not exist,
// false for an empty path, a key that cannot be opened or a sub-key that cannot be deleted.
bool DeleteRegKeyTree(plat::Hive hive, const std::wstring& keyPath);

// Deletes the shortcut named `linkName` on the desktop, in the start menu and in the install
// folder; missing ones and failures are ignored.
void DeleteShortcuts(plat::FolderTree& installFolder, const std::wstring& linkName);

// Deletes one file as hard as it can: plainly; then with read-only cleared; then as an open with
// delete-on-close. False when all three failed.
bool ForceDeleteFile(plat::FolderTree& tree, const std::string& path);
