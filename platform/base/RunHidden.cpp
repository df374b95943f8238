// A hidden run: standard input from /dev/null, output and errors into one pipe that is read while
// the child runs (so a large output never blocks it). Reading stops at end of output, or shortly
// after the child has ended when something it left behind still holds the pipe open.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/base/internal/ProcessState.h"

namespace plat {

namespace {
constexpr int kSliceMilliseconds = 50;

// Reads what is there; false at end of output or on error.
bool ReadAvailable(int fd, std::string& output) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
}
}  // namespace

bool RunHidden(const std::string& commandLine, uint32_t timeoutMilliseconds, std::string& output,
               uint32_t* exitCode) {
    output.clear();
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    int nullInput = open("/dev/null", O_RDONLY | O_CLOEXEC);
    detail::ChildStreams streams;
    streams.input = nullInput;
    streams.output = pipeFds[1];
    streams.error = pipeFds[1];
    std::unique_ptr<Process> process = detail::Spawn(commandLine, std::string(), streams);
    uint32_t spawnError = GetLastError();
    close(pipeFds[1]);
    if (nullInput >= 0)
        close(nullInput);
    if (!process) {
        close(pipeFds[0]);
        SetLastError(spawnError);
        return false;
    }
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);

    Clock& clock = CurrentClock();
    const uint64_t deadline = clock.NowMilliseconds() + timeoutMilliseconds;
    const auto remaining = [&]() -> uint64_t {
        if (timeoutMilliseconds == kInfinite)
            return kInfinite;
        uint64_t now = clock.NowMilliseconds();
        return now >= deadline ? 0 : deadline - now;
    };
    bool timedOut = false;
    bool reading = true;
    while (reading) {
        uint64_t left = remaining();
        if (left == 0) {
            timedOut = true;
            break;
        }
        pollfd entry{pipeFds[0], POLLIN, 0};
        int ready = poll(&entry, 1, static_cast<int>(std::min<uint64_t>(left, kSliceMilliseconds)));
        if (ready > 0) {
            reading = ReadAvailable(pipeFds[0], output);
        } else if (ready == 0 && process->Wait(0) == kWaitObject0) {
            ReadAvailable(pipeFds[0], output);
            break;
        }
    }
    close(pipeFds[0]);
    if (!timedOut) {
        uint32_t left = timeoutMilliseconds == kInfinite ? kInfinite : static_cast<uint32_t>(remaining());
        timedOut = process->Wait(left) != kWaitObject0;
    }
    if (timedOut) {
        process->Terminate(kErrorTimeout);
        process->Wait(kInfinite);
        SetLastError(kErrorTimeout);
    }
    if (exitCode)
        *exitCode = process->ExitCode();
    return true;
}

}  // namespace plat
