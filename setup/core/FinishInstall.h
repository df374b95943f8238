#pragma once
// The steps of an install after its last file: the success event, the uninstall entry, the
// shortcuts and the launcher start. The entry and the shortcuts outside the install folder name
// the installation and its launcher folder by their paths, so right before them each path must
// still lead, without a link, to the very folder written (judged by device and inode); the install
// folder's own shortcut goes through the open install folder, and the launcher starts from the
// launcher folder so judged, held open since, never through a path. Each step is skipped once the window has
// ended, so a closed installer leaves no entry, shortcut or running launcher behind. On the install worker's
// thread.
#include <atomic>
#include <memory>
#include <string>

#include "platform/base/FolderTree.h"
#include "setup/core/InstallFailure.h"

enum class FinishResult {
    kDone,                // every step ran
    kEnded,               // the window ended first; no step ran after that
    kFolderChanged,       // a path leads elsewhere now: the success event went out, nothing else
                          // was made or started; `failure` says what became of which folder
    kLauncherNotStarted,  // entry and shortcuts are made, the launcher did not start: `failure`
};

// `installFolder` is the folder the files were written through, `folder` its path as recorded;
// `launcherFolder` the identity of its launcher folder as written.
FinishResult FinishInstall(plat::FolderTree& installFolder, const std::wstring& folder,
                           const plat::FileIdentity& launcherFolder, const std::atomic<bool>& ending,
                           InstallFailure& failure);

// The folder `written`, opened by `path` while the path leads to it without a link; else nullptr,
// with `change` saying what became of it.
std::unique_ptr<plat::FolderTree> OpenWrittenFolder(const std::wstring& path,
                                                    const plat::FileIdentity& written, FolderRefusal* change);
