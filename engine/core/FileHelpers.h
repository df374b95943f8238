#pragma once
// File and folder helpers over narrow paths in the Windows form (backslashes, relative to the
// current folder); they go through the platform's file functions. None logs or throws: failure is
// the result only, and a failed DeleteDir or CopyFileForce leaves what it had already changed.
// Recursive walks never enter a symbolic link: a link is listed and deleted as a file.
// Reentrant; any thread.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Creates the folder chain of `path` (its folder when `stripFileName`); true when it exists after.
bool CreateFileDir(std::string path, bool stripFileName);
// The path names an existing file or folder.
bool FileExist(const std::string& path);
// Copies over the target, clearing a read-only target's attribute first.
bool CopyFileForce(const std::string& source, const std::string& target);
// Removes the folder with everything in it; the first entry that cannot be removed fails the call.
bool DeleteDir(const std::string& folder);
// Size of the file in bytes (64-bit), or -1 when it cannot be opened.
int64_t GetFileLength(const std::string& path);
// Adds the names of the folder's sub-folders (links excluded) to `names`.
bool ListSubFolders(const std::string& folder, std::set<std::string>& names);
// Adds every file below root\prefix to `files` as a path relative to root ("sub\name").
bool ListFilesRecursive(const std::string& root, const std::string& prefix, std::set<std::string>& files);
// Removes every blank, tab, carriage return and line feed.
void TrimText(std::string& text);
// Empties `parts`, then appends every non-empty piece between commas; returns the count.
int SplitByComma(std::vector<std::string>& parts, const char* text);
// Writes the bytes over an existing file (never creates one), clearing its read-only attribute;
// false when the write fell short.
bool WriteBufferToFile(const std::string& path, const void* data, size_t size);

// A running process opened for termination; closing is destroying it.
class ProcessHandle {
public:
    explicit ProcessHandle(int pid) : pid_(pid) {}
    int Pid() const { return pid_; }
    // Ends the process with the exit code; false (and the last error) on failure.
    bool Terminate(uint32_t exitCode);

private:
    int pid_;
};
// The first running process whose executable file name equals `exeName` exactly, or null.
std::unique_ptr<ProcessHandle> OpenProcessByName(const std::string& exeName);
