// The Process handle: a waitable view of a child's shared state.
#include <signal.h>

#include "platform/base/LastError.h"
#include "platform/base/internal/ProcessState.h"

namespace plat {

WaitResult Process::Wait(uint32_t milliseconds) {
    return Waitable::Wait(milliseconds);
}

bool Process::IsSignalledLocked() const {
    return impl_->child->exited;
}

bool Process::IsRunning() {
    auto lock = LockWaitState();
    return !impl_->child->exited;
}

uint32_t Process::ExitCode() {
    auto lock = LockWaitState();
    return impl_->child->exitCode;
}

int Process::Pid() const {
    return impl_->child->pid;
}

bool Process::Terminate(uint32_t exitCode) {
    if (detail::RequestTermination(impl_->child->pid, exitCode))
        return true;
    SetLastError(kErrorAccessDenied);  // it has ended and been reaped
    return false;
}

}  // namespace plat
