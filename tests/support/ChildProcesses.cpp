#include "tests/support/ChildProcesses.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace velmora::test {
namespace fs = std::filesystem;

namespace {

struct ProcessState {
    pid_t parent = 0;
    char state = '?';  // 'T' stopped, 'Z' zombie, ...
};

// One process's parent and state from /proc/<pid>/stat ("pid (name) state ppid ...", where the
// name may hold blanks and parentheses); false when it is gone.
bool ReadState(pid_t pid, ProcessState& process) {
    // Read with plain calls: a process that ends meanwhile fails the read (ESRCH), where a stream
    // would throw.
    const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[1024];
    const ssize_t length = read(fd, buffer, sizeof(buffer) - 1);
    close(fd);
    if (length <= 0) {
        return false;
    }
    const std::string stat(buffer, static_cast<size_t>(length));
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return false;
    }
    std::istringstream rest(stat.substr(nameEnd + 1));
    rest >> process.state >> process.parent;
    return static_cast<bool>(rest);
}

std::map<pid_t, ProcessState> AllProcesses() {
    std::map<pid_t, ProcessState> processes;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        ProcessState process;
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos &&
            ReadState(static_cast<pid_t>(std::stol(name)), process)) {
            processes[static_cast<pid_t>(std::stol(name))] = process;
        }
    }
    return processes;
}

bool Ended(pid_t pid) {
    ProcessState process;
    return !ReadState(pid, process) || process.state == 'Z' || process.state == 'X';
}

bool Stopped(pid_t pid) {
    ProcessState process;
    return !ReadState(pid, process) || process.state == 'T' || process.state == 'Z' || process.state == 'X';
}

bool WaitUntil(const std::vector<pid_t>& pids, bool (*reached)(pid_t), std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!std::all_of(pids.begin(), pids.end(), reached)) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void SignalAll(const std::vector<pid_t>& pids, int signal) {
    for (pid_t pid : pids) {
        kill(pid, signal);
    }
}

}  // namespace

std::vector<pid_t> RunningDescendants() {
    const std::map<pid_t, ProcessState> processes = AllProcesses();
    std::vector<pid_t> found;
    std::vector<pid_t> parents{getpid()};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        for (const auto& [pid, process] : processes) {
            if (process.parent == parent) {
                parents.push_back(pid);
                if (process.state != 'Z' && process.state != 'X') {
                    found.push_back(pid);
                }
            }
        }
    }
    return found;
}

void EndDescendants() {
    // Stop the whole tree first: a process that starts another while its parent is ended would
    // leave an orphan no longer found below this process.
    std::vector<pid_t> tree;
    for (bool grew = true; grew;) {
        grew = false;
        for (pid_t pid : RunningDescendants()) {
            if (std::find(tree.begin(), tree.end(), pid) == tree.end()) {
                kill(pid, SIGSTOP);
                tree.push_back(pid);
                grew = true;
            }
        }
        WaitUntil(tree, Stopped, std::chrono::seconds(2));
    }
    SignalAll(tree, SIGTERM);
    SignalAll(tree, SIGCONT);
    if (!WaitUntil(tree, Ended, std::chrono::seconds(2))) {
        SignalAll(tree, SIGKILL);
        WaitUntil(tree, Ended, std::chrono::seconds(10));
    }
}

}  // namespace velmora::test
