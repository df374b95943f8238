#pragma once
// The steps of an install after its last file: the success event, the uninstall entry, the
// shortcuts and the launcher start. The entry and the shortcuts outside the install folder name
// the installation by its path, so right before them that path must still lead to the folder the
// files went into (judged by device and inode); the install folder's own shortcut and the launcher
// start go through that open folder, never through the path. Each step is skipped once the window
// has ended, so a closed installer leaves no entry, shortcut or running launcher behind.
// On the install worker's thread.
#include <atomic>
#include <string>

#include "platform/base/FolderTree.h"

enum class FinishResult {
    kDone,         // every step ran
    kEnded,        // the window ended first; no step ran after that
    kFolderMoved,  // the path leads elsewhere now (the last error says a link is on its way): the
                   // success event went out, nothing else was made or started
};

// `installFolder` is the folder the files were written through; `folder` its path as recorded.
FinishResult FinishInstall(plat::FolderTree& installFolder, const std::wstring& folder,
                           const std::atomic<bool>& ending);
