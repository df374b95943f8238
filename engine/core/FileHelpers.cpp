/*
 * Wraps the platform's file and process calls with checks made before anything is changed, and
 * reports failure through the result alone. Creating, deleting and listing folder trees work by
 * recursion, one level per call, and share the link test, so a link to a folder counts as a plain
 * entry. Both functions that overwrite a file first clear its read-only attribute through one
 * helper. The text functions work purely in memory.
 */
#include "engine/core/FileHelpers.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/Files.h"
#include "platform/base/Process.h"

namespace {

constexpr size_t kMaxFolderPath = 260;

bool IsLink(uint32_t attributes) {
    return (attributes & plat::kAttributeReparsePoint) != 0;
}

bool IsRealFolder(uint32_t attributes) {
    return (attributes & plat::kAttributeDirectory) != 0 && !IsLink(attributes);
}

// Tries the whole path first and goes up to the parent only when that fails, then creates each
// missing level on the way back. With only "a" present, "a\b\c" fails, the call for "a\b"
// succeeds, and "a\b\c" is then created. Parents are shorter than the path, so the length limit
// can refuse only the outermost call.
bool CreateFolderChain(const std::string& folder) {
    if (folder.size() >= kMaxFolderPath) {
        return false;
    }
    if (plat::IsDirectory(folder) || plat::CreateDirectory(folder)) {
        return true;
    }
    const size_t last = folder.find_last_of('\\');
    if (last == std::string::npos) {
        return false;
    }
    // A root ("\") is kept as the parent of "\name".
    const std::string parent = folder.substr(0, last == 0 ? 1 : last);
    // A root is its own parent, so this comparison ends the recursion there.
    if (parent == folder || !CreateFolderChain(parent)) {
        return false;
    }
    // The second test accepts a folder that somebody else created between the first check and this
    // call.
    return plat::CreateDirectory(folder) || plat::IsDirectory(folder);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "\\" + name;
}

// Only the read-only bit is removed, the other attributes stay as they were. A file that is
// already writable is not touched.
bool ClearReadOnly(const std::string& path) {
    const uint32_t attributes = plat::GetFileAttributes(path);
    if (attributes == plat::kInvalidFileAttributes) {
        return false;
    }
    if ((attributes & plat::kAttributeReadOnly) == 0) {
        return true;
    }
    return plat::SetFileAttributes(path, attributes & ~plat::kAttributeReadOnly);
}

}  // namespace

// Slashes become backslashes first, because the search for the last separator knows only those.
// One closing separator is dropped before the file name is stripped: "data/x/y.ini" leads to the
// folder "data\x", but "data/x/" with stripping leads to "data".
bool CreateFileDir(std::string path, bool stripFileName) {
    if (path.size() < 2) {
        return false;
    }
    std::replace(path.begin(), path.end(), '/', '\\');
    if (path.back() == '\\') {
        path.pop_back();
    }
    if (stripFileName) {
        const size_t last = path.find_last_of('\\');
        if (last != std::string::npos) {
            path.erase(last);
        }
    }
    return !path.empty() && CreateFolderChain(path);
}

bool FileExist(const std::string& path) {
    return !path.empty() && plat::PathExists(path);
}

// A read-only target would refuse to be overwritten, so its attribute goes first. It is not put
// back if the copy then fails.
bool CopyFileForce(const std::string& source, const std::string& target) {
    if (!FileExist(source)) {
        return false;
    }
    if (plat::PathExists(target) && !ClearReadOnly(target)) {
        return false;
    }
    return plat::CopyFile(source, target, false);
}

bool DeleteDir(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // A link given as the folder is not entered: its target is not ours to empty.
    const uint32_t attributes = plat::GetFileAttributes(folder);
    if (attributes == plat::kInvalidFileAttributes || !IsRealFolder(attributes)) {
        return false;
    }
    const auto entries = plat::ListDirectory(folder);
    if (!entries) {
        return false;
    }
    for (const plat::DirEntry& entry : *entries) {
        const std::string path = JoinPath(folder, entry.name);
        // Sub-folders are emptied depth first, since a folder can be removed only once nothing is
        // left in it. Links and files take the other branch.
        const bool removed = IsRealFolder(entry.attributes) ? DeleteDir(path) : plat::DeleteFile(path);
        if (!removed) {
            return false;
        }
    }
    return plat::RemoveDirectory(folder);
}

int64_t GetFileLength(const std::string& path) {
    if (path.empty() || plat::IsDirectory(path)) {
        return -1;
    }
    return plat::GetFileSize(path);
}

// Names are added to what the set already holds, so one set can gather several folders, with equal
// names merged.
bool ListSubFolders(const std::string& folder, std::set<std::string>& names) {
    if (folder.empty()) {
        return false;
    }
    const auto entries = plat::ListDirectory(folder);
    if (!entries) {
        return false;
    }
    for (const plat::DirEntry& entry : *entries) {
        if (IsRealFolder(entry.attributes)) {
            names.insert(entry.name);
        }
    }
    return true;
}

// The root stays fixed while the prefix grows by one folder per level, which keeps the results
// relative. Root "C:\g" with prefix "a" lists "C:\g\a", and its entry "b.txt" is stored as
// "a\b.txt".
bool ListFilesRecursive(const std::string& root, const std::string& prefix, std::set<std::string>& files) {
    if (root.empty()) {
        return false;
    }
    const auto entries = plat::ListDirectory(prefix.empty() ? root : root + "\\" + prefix);
    if (!entries) {
        return false;
    }
    for (const plat::DirEntry& entry : *entries) {
        const std::string relative = JoinPath(prefix, entry.name);
        if (IsRealFolder(entry.attributes)) {
            // The nested result is not used: only the starting folder decides what the call
            // returns, and a sub-folder that cannot be listed adds nothing.
            ListFilesRecursive(root, relative, files);
        } else {
            files.insert(relative);  // a link is listed like a file, never entered
        }
    }
    return true;
}

// Blanks inside the text go too, not just those at its ends: "a b\r\n" becomes "ab".
void TrimText(std::string& text) {
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
               text.end());
}

int SplitByComma(std::vector<std::string>& parts, const char* text) {
    parts.clear();
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    const std::string all(text);
    size_t start = 0;
    // The end of the text counts as a last comma, and stepping past it ends the loop. "a,,b," has
    // size 5: the pieces start at 0, 2, 3 and 5, those at 2 and 5 are empty, and the result is
    // "a", "b" and 2.
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos) {
            comma = all.size();
        }
        if (comma > start) {
            parts.push_back(all.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return static_cast<int>(parts.size());
}

bool WriteBufferToFile(const std::string& path, const void* data, size_t size) {
    // The mode "wb" would create a missing file, so existence has to be tested before opening.
    if (!FileExist(path) || !ClearReadOnly(path)) {
        return false;
    }
    FILE* file = plat::OpenFile(path, "wb");
    if (file == nullptr) {
        return false;
    }
    // A size of zero leaves the file empty and counts as written. The three results are kept apart
    // so that the file is closed even after a short write, and an error that shows up only when
    // the buffer is flushed still fails the call.
    const bool written = size == 0 || fwrite(data, 1, size, file) == size;
    const bool flushed = fflush(file) == 0;
    const bool closed = fclose(file) == 0;
    return written && flushed && closed;
}

bool ProcessHandle::Terminate(uint32_t exitCode) {
    return plat::TerminateProcess(pid_, exitCode);
}

std::unique_ptr<ProcessHandle> OpenProcessByName(const std::string& exeName) {
    for (const plat::ProcessInfo& process : plat::ListProcesses()) {
        if (process.exeName == exeName) {
            return std::make_unique<ProcessHandle>(process.pid);
        }
    }
    return nullptr;
}
