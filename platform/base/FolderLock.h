#pragma once
// An exclusive lock on a folder, held by one process at a time: one launcher window per launcher
// folder. It is taken through a handle opened on the folder itself, so it needs no file inside the
// folder, nobody can replace what it locks, and it works in a read-only folder. It lasts while its
// handle is open: until the FolderLock is destroyed, or until the process ends, however it ends.
//
// The handle is inherited by no child, except by the one child that StartDetachedProcess is asked
// to hand it to. That child's InitProcess keeps the handle, and its first TakeFolderLock of the
// same folder (judged by device and inode) adopts it: both processes then hold the one lock, so no
// other process can take it between the two; each lets go when it ends. A handed-down lock of
// another folder is let go.
//
// Beside the lock, each holder keeps a mark of its own that says it is still at work; it drops the
// mark (MarkEnding) once it only winds down. A start that finds the lock held can so tell a holder
// at work (call it, FolderLockCall.h, and end) from one on its way out (wait for it). The mark is
// never handed down: a holder that hands the lock to a child and then ends leaves the child's own
// mark standing.
// Thread-safe.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class FolderLock;

namespace detail {
// The handle, for the layer's process start.
int FolderLockHandle(const FolderLock& lock);
// Called by InitProcess: keeps the lock handle the parent handed down, if any.
void KeepHandedFolderLock();
// The handle kept by KeepHandedFolderLock and not yet adopted; -1 when there is none.
int HandedFolderLockHandle();
}  // namespace detail

class FolderLock {
public:
    FolderLock(int handle, int mark) : handle_(handle), mark_(mark) {}
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // This holder only winds down from now on: it keeps the lock until it ends, but a start that
    // finds the lock held learns that it may wait for it (kHeldByEnding).
    void MarkEnding();

private:
    friend int detail::FolderLockHandle(const FolderLock& lock);
    const int handle_;
    std::atomic<int> mark_;  // -1 once ending (or when the mark could not be made)
};

enum class FolderLockResult {
    kTaken,          // this process holds the lock now (taken, or handed down by its parent)
    kHeldElsewhere,  // another process holds it and is at work (or cannot be told apart from one)
    // Held, but no holder's mark stands: its holders marked themselves ending (it is free once
    // they have ended), or one has only just taken it and sets its mark in a moment; look again.
    kHeldByEnding,
    kCannotOpen,  // the folder cannot be opened or locked; the last error says why
};

// Takes the folder's lock without waiting; `*lock` is set when taken and left empty otherwise.
[[nodiscard]] FolderLockResult TakeFolderLock(const std::string& folder, std::unique_ptr<FolderLock>* lock);

}  // namespace plat
