// The URL goes to xdg-open as its one argument, without a shell. A short-lived middle process
// starts xdg-open and ends once xdg-open runs, so xdg-open belongs to the system's reaper: an open
// leaves no child and needs no thread of ours. Between fork and exec the children only make
// async-signal-safe calls.
#include <errno.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/LastError.h"
#include "platform/base/Shell.h"

namespace plat {
namespace {

// In the middle process: starts xdg-open and exits 0 once it runs, or with the errno of the
// failed start.
[[noreturn]] void StartOpener(char* const argv[], int devNull) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        _exit(errno);
    }
    const pid_t opener = fork();
    if (opener < 0) {
        _exit(errno);
    }
    if (opener == 0) {
        dup2(devNull, 0);
        // Everything else of ours closes at the exec, the report pipe included.
        syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
        execvp(argv[0], argv);
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t got = 0;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    _exit(got == static_cast<ssize_t>(sizeof error) ? error : 0);
}

}  // namespace

bool OpenUrl(const std::string& url) {
    if (url.empty() || url.front() == '-') {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    const pid_t middle = fork();
    if (middle == 0) {
        StartOpener(argv, devNull);
    }
    const int forkError = errno;
    close(devNull);
    if (middle < 0) {
        SetLastError(ErrorFromErrno(forkError));
        return false;
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        SetLastError(WIFEXITED(status) ? ErrorFromErrno(WEXITSTATUS(status)) : kErrorNotEnoughMemory);
        return false;
    }
    return true;
}

}  // namespace plat
