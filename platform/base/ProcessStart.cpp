// Starting children with posix_spawn (no shell, no PATH search) and reaping each one on a thread
// of its own, so that a Process is an ordinary waitable object.
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/base/Files.h"
#include "platform/base/FolderLock.h"
#include "platform/base/LastError.h"
#include "platform/base/internal/CommandLineCarrier.h"
#include "platform/base/internal/HandedFolderLock.h"
#include "platform/base/internal/ProcessState.h"

extern char** environ;

namespace plat {

namespace {
constexpr uint32_t kErrorBadExeFormat = 193;

// Never destroyed: a reaper thread may still be finishing while the program exits.
std::mutex& g_childrenMutex = *new std::mutex;
std::map<pid_t, std::weak_ptr<detail::ChildState>>& g_children =
    *new std::map<pid_t, std::weak_ptr<detail::ChildState>>;

bool IsProgramFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name with a folder is taken from the current folder; a bare name from the program's folder,
// then the current folder. ".exe" is tried too when the name has no extension.
std::string FindProgram(const std::string& name) {
    std::vector<std::string> candidates;
    const bool hasFolder = name.find_first_of("\\/") != std::string::npos;
    if (!hasFolder)
        candidates.push_back(FolderOf(GetModulePath()) + "/" + name);
    candidates.push_back(name);
    const bool hasExtension = FileNameOf(name).find('.') != std::string::npos;
    for (size_t i = 0, count = candidates.size(); i < count && !hasExtension; ++i) {
        candidates.push_back(candidates[i] + ".exe");
    }
    for (const std::string& candidate : candidates) {
        std::string native = ToNativePath(candidate);
        // Absolute, because the child changes to its working folder before the program is run.
        if (IsProgramFile(native))
            return native.front() == '/' ? native : GetCurrentFolder() + "/" + native;
    }
    return std::string();
}

std::vector<std::string> ChildEnvironment(const std::string& commandLine, bool handedLock) {
    std::vector<std::string> variables;
    const std::string prefix = std::string(kCommandLineVariable) + "=";
    const std::string lockPrefix = std::string(kHandedFolderLockVariable) + "=";
    constexpr std::string_view kTmpdir = "TMPDIR=";
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string variable(*entry);
        if (variable.rfind(prefix, 0) != 0 && variable.rfind(lockPrefix, 0) != 0 &&
            variable.rfind(kTmpdir, 0) != 0)
            variables.push_back(variable);
    }
    // The programs the layer starts get the user's temporary folder, not the libraries'.
    if (const std::optional<std::string> tmpdir = UserTmpdir())
        variables.push_back(std::string(kTmpdir) + *tmpdir);
    variables.push_back(prefix + commandLine);
    if (handedLock)
        variables.push_back(lockPrefix + std::to_string(kHandedFolderLockDescriptor));
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

uint32_t ExitCodeOf(const siginfo_t& info, const std::optional<uint32_t>& terminateCode) {
    if (info.si_code == CLD_EXITED)
        return static_cast<uint32_t>(info.si_status);
    if (terminateCode)
        return *terminateCode;
    return 128u + static_cast<uint32_t>(info.si_status);  // killed by a signal we did not send
}

// False when no thread can be made.
bool StartReaper(const std::shared_ptr<detail::ChildState>& state) try {
    std::thread([state] {
        siginfo_t info{};
        while (waitid(P_PID, state->pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        {
            auto lock = LockWaitState();
            state->exitCode = ExitCodeOf(info, state->terminateCode);
            state->exited = true;
            waitpid(state->pid, nullptr, 0);
        }
        {
            std::lock_guard<std::mutex> lock(g_childrenMutex);
            g_children.erase(state->pid);
        }
        WakeWaiters();
    }).detach();
    return true;
} catch (const std::system_error&) {
    return false;
}
// posix_spawn returns once the child has replaced its program, a moment before the kernel has
// laid out the new program's environment. A list of processes read in that moment would not see
// what the child was started with (the machine a test runs on), so wait briefly until it shows, or
// the child has already gone.
void WaitForEnvironmentInPlace(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    char target[PATH_MAX];
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream environment(proc + "/environ", std::ios::binary);
        const bool gone = readlink((proc + "/exe").c_str(), target, sizeof target) <= 0;
        if (gone || !environment || environment.peek() != std::ifstream::traits_type::eof()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}
}  // namespace

Process::Process(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Process::~Process() = default;

std::unique_ptr<Process> detail::Spawn(const std::string& commandLine, const std::string& workingFolder,
                                       const ChildStreams& streams) {
    std::vector<std::string> arguments = SplitCommandLine(commandLine);
    if (arguments.empty()) {
        SetLastError(kErrorFileNotFound);
        return nullptr;
    }
    // A program of a folder held open is named relative to it: the child changes there first.
    std::string program = streams.folderHandle >= 0 ? "./" + streams.programName : FindProgram(arguments[0]);
    if (program.empty()) {
        SetLastError(kErrorFileNotFound);
        return nullptr;
    }
    std::string folder;
    if (!workingFolder.empty()) {
        folder = ToNativePath(workingFolder);
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(kErrorDirectory);
            return nullptr;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams.input >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.input, 0);
    if (streams.output >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.output, 1);
    if (streams.error >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.error, 2);
    // A handed lock takes its fixed number (dup2 onto itself clears close-on-exec as well).
    int firstClosed = 3;
    if (streams.handedLock >= 0) {
        posix_spawn_file_actions_adddup2(&actions, streams.handedLock, kHandedFolderLockDescriptor);
        firstClosed = kHandedFolderLockDescriptor + 1;
    }
    // Before the descriptors close: the folder held open is one of them.
    if (streams.folderHandle >= 0)
        posix_spawn_file_actions_addfchdir_np(&actions, streams.folderHandle);
    else if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, firstClosed);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                              (streams.newSession ? POSIX_SPAWN_SETSID : 0));

    std::vector<std::string> environment = ChildEnvironment(commandLine, streams.handedLock >= 0);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    pid_t pid = 0;
    int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        SetLastError(result == ENOEXEC ? kErrorBadExeFormat : ErrorFromErrno(result));
        return nullptr;
    }

    if (!environment.empty()) {
        WaitForEnvironmentInPlace(pid);
    }

    auto state = std::make_shared<ChildState>();
    state->pid = pid;
    {
        std::lock_guard<std::mutex> lock(g_childrenMutex);
        g_children[pid] = state;
    }
    if (!StartReaper(state)) {
        // A child nobody could wait for is not started at all.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        {
            std::lock_guard<std::mutex> lock(g_childrenMutex);
            g_children.erase(pid);
        }
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    return std::make_unique<Process>(std::make_unique<Process::Impl>(Process::Impl{state}));
}

bool detail::RequestTermination(pid_t pid, uint32_t exitCode) {
    std::shared_ptr<ChildState> state;
    {
        std::lock_guard<std::mutex> lock(g_childrenMutex);
        auto found = g_children.find(pid);
        if (found != g_children.end())
            state = found->second.lock();
    }
    if (!state)
        return false;
    auto lock = LockWaitState();
    if (state->exited)
        return true;
    state->terminateCode = exitCode;
    kill(pid, SIGKILL);
    return true;
}

std::unique_ptr<Process> CreateProcess(const std::string& commandLine, const std::string& workingFolder) {
    return detail::Spawn(commandLine, workingFolder, detail::ChildStreams{});
}

bool StartDetachedProcess(const std::string& commandLine, const std::string& workingFolder,
                          const FolderLock* handOver) {
    detail::ChildStreams streams;
    streams.newSession = true;
    if (handOver != nullptr)
        streams.handedLock = detail::FolderLockHandle(*handOver);
    return detail::Spawn(commandLine, workingFolder, streams) != nullptr;
}

}  // namespace plat
