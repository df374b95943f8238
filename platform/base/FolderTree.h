#pragma once
// A folder held open, and the entries below it reached from that open folder one component at a
// time with links refused: a folder that is swapped for a link while a tree is walked or removed
// is never entered, so nothing outside the tree is listed, changed or deleted. A link met as the
// last component is an entry of its own (listed as kAttributeReparsePoint, deleted as a link).
// Paths below the root are relative, with `\` or `/` between exact component names (as listed);
// "" is the root itself. DeleteFile keeps the layer's refusals (Files.h): a read-only file or a
// running program file gives kErrorAccessDenied. Failing calls set the last error.
// One thread at a time; the object keeps the folders of the last path it used open.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Files.h"

struct stat;

namespace plat {

// The components of a path with `\` or `/` between them (empty ones skipped); false for a "." or
// ".." step, which could lead out of the folder the path is taken in.
bool SplitPathComponents(const std::string& path, std::vector<std::string>& components);

class FolderTree {
public:
    // Opens the folder; nullptr (and the last error) when it is missing, not a folder, or a link.
    [[nodiscard]] static std::unique_ptr<FolderTree> Open(const std::string& root);
    ~FolderTree();
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    // The entries of a folder below the root (ListDirectory's rules); nullopt when it cannot be
    // listed or is reached only through a link.
    std::optional<std::vector<DirEntry>> List(const std::string& folder);
    uint32_t GetAttributes(const std::string& path);
    // Only read-only is kept, for files; links and folders are left as they are.
    bool SetAttributes(const std::string& path, uint32_t attributes);
    bool DeleteFile(const std::string& path);  // a file or a link, never a folder
    // Opens the file for writing and deletes it, as an open with delete-on-close does; fails
    // where such an open fails (a read-only or running program file, a folder, a link).
    bool DeleteOnClose(const std::string& path);
    bool RemoveDirectory(const std::string& path);  // an empty folder or a link

private:
    explicit FolderTree(int rootFd);
    // The open folder that holds the last component of `path`, and that component; -1 (and the
    // last error) when a folder on the way is missing or a link.
    int OpenParent(const std::string& path, std::string& leaf);
    // OpenParent, and the entry's own status (a link's, not its target's); -1 also when the path
    // names the root or nothing.
    int OpenEntry(const std::string& path, std::string& leaf, struct ::stat& st);
    void CloseChain(size_t keep);

    int rootFd_;
    std::vector<std::string> chainNames_;  // the folders open below the root, outermost first
    std::vector<int> chainFds_;
};

}  // namespace plat
