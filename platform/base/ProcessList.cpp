// Running processes from /proc. A program file is running when some process's executable is the
// same file (device and inode), whatever name either path uses. The list by name holds the
// processes of this machine: where VELMORA_MACHINE_DIR gives a run a machine of its own (each
// test, the demo), only the processes started with the same value, and this process; so runs side
// by side never find, ask about or end each other's programs. Without the variable, every process.
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/internal/ProcessState.h"

namespace plat {

namespace {
template <typename Visit>
void ForEachProcess(Visit visit) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return;
    while (dirent* entry = readdir(proc)) {
        const char* name = entry->d_name;
        if (!isdigit(static_cast<unsigned char>(name[0])))
            continue;
        if (!visit(atoi(name), std::string("/proc/") + name + "/exe"))
            break;
    }
    closedir(proc);
}

// True when process `pid` was started with "VELMORA_MACHINE_DIR=<machine>" in its environment.
bool StartedOnMachine(int pid, const std::string& machine) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string wanted = "VELMORA_MACHINE_DIR=" + machine;
    std::string entry;
    while (std::getline(in, entry, '\0')) {
        if (entry == wanted) {
            return true;
        }
    }
    return false;
}

std::string ReadLink(const std::string& link) {
    char buffer[PATH_MAX];
    ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    std::string target(buffer, static_cast<size_t>(n));
    static const std::string kDeleted = " (deleted)";
    if (target.size() > kDeleted.size() &&
        target.compare(target.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        target.resize(target.size() - kDeleted.size());
    return target;
}
}  // namespace

std::vector<ProcessInfo> ListProcesses() {
    const char* machine = getenv("VELMORA_MACHINE_DIR");
    const int self = static_cast<int>(getpid());
    std::vector<ProcessInfo> processes;
    ForEachProcess([&](int pid, const std::string& exeLink) {
        if (machine != nullptr && *machine != '\0' && pid != self && !StartedOnMachine(pid, machine)) {
            return true;
        }
        ProcessInfo info;
        info.pid = pid;
        info.exePath = ReadLink(exeLink);
        info.exeName = FileNameOf(info.exePath);
        processes.push_back(std::move(info));
        return true;
    });
    return processes;
}

bool TerminateProcess(int pid, uint32_t exitCode) {
    if (pid <= 0) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    if (detail::RequestTermination(pid, exitCode))
        return true;
    if (kill(pid, SIGKILL) == 0)
        return true;
    SetLastErrorFromErrno();
    return false;
}

int CurrentProcessId() {
    return static_cast<int>(getpid());
}

bool IsProcessRunning(int pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

bool IsProgramFileRunning(const std::string& path) {
    struct stat file {};
    // Only a file with execute bits can have been started; data files skip the look through /proc,
    // which callers such as the patch engine's copy phase ask about once per file.
    if (stat(ToNativePath(path).c_str(), &file) != 0 || !S_ISREG(file.st_mode) || (file.st_mode & 0111) == 0)
        return false;
    bool running = false;
    ForEachProcess([&](int, const std::string& exeLink) {
        struct stat exe {};
        running = stat(exeLink.c_str(), &exe) == 0 && exe.st_dev == file.st_dev && exe.st_ino == file.st_ino;
        return !running;
    });
    return running;
}

}  // namespace plat
