#pragma once
// A call from a start that found a folder's lock held (FolderLock.h) to the holder at work, which
// listens while it is at work and answers when it did what it is called for. The holder is found
// by the folder's identity (device and inode of the folder opened, never the spelling of its
// path) and the user's id. Each end asks the kernel who the other is and deals with the same user
// only: a stranger can neither call the holder nor answer in its place. Everything is bounded: a
// call waits no longer than it was given, a caller that says nothing holds the listener up for a
// moment only, and the listener ends when told.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/FolderLock.h"

namespace plat {

class FolderLockListener {
public:
    // Listens for calls to the holder of `lock`'s folder on a thread of its own. Each call runs
    // `onCall` on that thread, one at a time; the caller is answered when it returns true. When
    // another listener has the address (a holder that is itself ending), it tries again a few
    // times a second until it gets it or is stopped.
    FolderLockListener(const FolderLock& lock, std::function<bool()> onCall);
    // Stops.
    ~FolderLockListener();
    FolderLockListener(const FolderLockListener&) = delete;
    FolderLockListener& operator=(const FolderLockListener&) = delete;

    // Ends the listening and waits for the thread to end; a call from now on finds nobody.
    // Thread-safe and idempotent; never from `onCall`.
    void Stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Calls the holder of `folder`'s lock; true when it answered within `milliseconds`. False at once
// when the folder cannot be opened or nobody of this user listens for it.
[[nodiscard]] bool CallFolderLockHolder(const std::string& folder, uint32_t milliseconds);

}  // namespace plat
