#pragma once
// Inside the layer only: the state of a started child, shared by its Process handle and the thread
// that reaps it, and the spawning both CreateProcess and RunHidden use.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/base/Process.h"

namespace plat {

namespace detail {

struct ChildState {
    pid_t pid = 0;
    bool exited = false;                    // guarded by the wait lock; the child is reaped once this is set
    uint32_t exitCode = 259;                // guarded by the wait lock
    std::optional<uint32_t> terminateCode;  // guarded by the wait lock
};

// Standard streams of a child (-1 keeps the parent's), and how else it starts.
struct ChildStreams {
    int input = -1;
    int output = -1;
    int error = -1;
    bool newSession = false;  // the child leads a session of its own (a detached start)
    int handedLock = -1;      // a folder lock's descriptor the child inherits (FolderLock.h)
    // A folder held open: the child starts in it and runs `programName` of it, in place of the
    // working folder and of the program the command line names.
    int folderHandle = -1;
    std::string programName;
};

// Resolves the program of `commandLine`, starts it in `workingFolder` with the exact text carried
// along, and starts the reaper. nullptr and the last error on failure.
std::unique_ptr<Process> Spawn(const std::string& commandLine, const std::string& workingFolder,
                               const ChildStreams& streams);

// Records the exit code TerminateProcess asks for, when the pid is a child of ours.
bool RequestTermination(pid_t pid, uint32_t exitCode);

}  // namespace detail

struct Process::Impl {
    std::shared_ptr<detail::ChildState> child;
};

}  // namespace plat
