#pragma once
// Processes with Windows-style command lines. The exact command-line text of a process is
// carried to its children by the layer (so quoting and trailing blanks survive); a process
// started by anything else sees its argv joined with Windows quoting. Command lines are split
// the Windows way, never by a shell; a bare program name is looked up in the program's own
// folder, then the current folder, never on PATH (".exe" is tried too for a name without
// extension); a name with a folder is taken relative to the current folder. Thread-safe.
// The text travels in an environment variable that CreateProcess sets for the child only and
// InitProcess removes; it is used when it still splits into the child's argv.
// A Process handle is waitable (signalled when the child has ended) and may be dropped at any
// time: the child keeps running and is reaped by the layer. A child killed by a signal the layer
// did not send ends with 128 + the signal number.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Sync.h"

namespace plat {

class FolderLock;

// Must be called at the start of main of every program (records argv and the carried text).
void InitProcess(int argc, char** argv);
// Closes every descriptor the process inherited but standard input, output and error and a folder
// lock handed down to it (kept by InitProcess), so that nothing its starter left open reaches the
// processes it starts or stays held by it. Call it right after InitProcess, before any thread or
// library opens descriptors of its own.
void CloseInheritedDescriptors();
// The whole command line of this process, program path included (GetCommandLine).
const std::string& GetCommandLine();
// What an application reads as its arguments: the command line after the program name, the
// blanks after the name skipped and everything else (trailing blanks too) kept as it stands.
std::string GetArgumentText();

// Windows rules (CommandLineToArgvW) and their inverse.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
std::string QuoteArgument(const std::string& argument);
std::string JoinCommandLine(const std::vector<std::string>& arguments);

class Process : public Waitable {
public:
    ~Process() override;
    WaitResult Wait(uint32_t milliseconds = kInfinite) override;
    bool IsRunning();
    uint32_t ExitCode();  // 259 while running
    int Pid() const;
    bool Terminate(uint32_t exitCode);  // the exit code then reads `exitCode`
    bool IsSignalledLocked() const override;

    struct Impl;
    explicit Process(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

// Starts `commandLine` (its first token is the program) in `workingFolder` (empty: the current
// one). nullptr and the last error on failure.
std::unique_ptr<Process> CreateProcess(const std::string& commandLine, const std::string& workingFolder);

// Starts `commandLine` in `workingFolder` (empty: the current one) in a session of its own, so it
// outlives this process and its terminal; nobody waits for it (the layer reaps it while this
// process runs). With `handOver`, the child inherits that folder lock and holds it with this
// process (FolderLock.h). False and the last error when it could not be started.
bool StartDetachedProcess(const std::string& commandLine, const std::string& workingFolder,
                          const FolderLock* handOver = nullptr);

// Runs a program hidden (standard input empty), collecting all it writes to standard output and
// error until it exits or the time-out passes; then it is killed, *exitCode is 1460 and the last
// error kErrorTimeout. Output is read while the child runs, so any amount passes. Returns false
// (and the last error) only when it could not be started.
bool RunHidden(const std::string& commandLine, uint32_t timeoutMilliseconds, std::string& output,
               uint32_t* exitCode = nullptr);

struct ProcessInfo {
    int pid = 0;
    std::string exePath;  // full path of the executable, "" when unreadable
    std::string exeName;  // file name of the executable
};
std::vector<ProcessInfo> ListProcesses();
bool TerminateProcess(int pid, uint32_t exitCode);
int CurrentProcessId();
// Whether a process of this id exists now, on the whole machine (whoever's it is).
bool IsProcessRunning(int pid);

// True when a running process has this file as its program (Windows refuses to delete or
// replace such a file; the layer's DeleteFile and MoveFile give kErrorAccessDenied for it).
// A file without execute bits is never taken for one.
bool IsProgramFileRunning(const std::string& path);

}  // namespace plat
