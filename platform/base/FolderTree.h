#pragma once
// A folder held open, and the entries below it reached from that open folder one component at a
// time with links refused: a folder that is swapped for a link while a tree is walked or removed
// is never entered, so nothing outside the tree is listed, changed or deleted. A folder mounted
// inside the tree (another file system, or a bind mount of this one) is not entered either: a
// step into one fails with kErrorNotSameDevice. A link met as the last component is an entry of
// its own (listed as kAttributeReparsePoint, deleted as a link).
// Paths are native: `/` between exact component names (as listed), so a name may hold a `\`;
// paths below the root are relative, and "" is the root itself. DeleteFile keeps the layer's
// refusals (Files.h): a read-only file or a running program file gives kErrorAccessDenied.
// Failing calls set the last error.
// One thread at a time; the object keeps the folders of the last path it used open.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Files.h"

struct stat;

namespace plat {

// What a file or folder is, whatever path reaches it.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The components of a native path (empty ones skipped); false for a "." or ".." step, which could
// lead out of the folder the path is taken in.
bool SplitPathComponents(const std::string& path, std::vector<std::string>& components);

class FolderTree {
public:
    // Opens the folder one component at a time, from "/" or the current folder, with the names
    // exactly as written (no letter-case lookup); nullptr (and the last error) when a step is
    // missing, not a folder, a link, "." or "..".
    [[nodiscard]] static std::unique_ptr<FolderTree> Open(const std::string& root);
    // Open, making each step that is missing first (a link in a step's place is refused, also one
    // put there after the step was made).
    [[nodiscard]] static std::unique_ptr<FolderTree> OpenMaking(const std::string& root);
    ~FolderTree();
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    // The entries of a folder below the root (ListDirectory's rules); nullopt when it cannot be
    // listed or is reached only through a link. `opened`, when given, is set to the folder that
    // was opened for the listing, also when it is then refused as a mount of its own.
    std::optional<std::vector<DirEntry>> List(const std::string& folder, FileIdentity* opened = nullptr);
    uint32_t GetAttributes(const std::string& path);
    // Only read-only is kept, for files; links and folders are left as they are.
    bool SetAttributes(const std::string& path, uint32_t attributes);
    bool DeleteFile(const std::string& path);  // a file or a link, never a folder
    // Opens the file for writing and deletes it, as an open with delete-on-close does; fails
    // where such an open fails (a read-only or running program file, a folder, a link).
    bool DeleteOnClose(const std::string& path);
    // Deletes a file or a link whatever the file's own mode: removing an entry needs only its
    // folder's permission, and a file's mode is shared with its hard links elsewhere, so it is
    // never changed. A folder of the tree that refuses is first made writable for its owner,
    // through its open handle. Never a folder; a running program file gives kErrorAccessDenied.
    bool UnlinkFile(const std::string& path);
    // An empty folder or a link; a folder of the tree that refuses is made writable as above.
    bool RemoveDirectory(const std::string& path);
    // Makes each missing folder of `folder` below the root, one step at a time; a step that
    // exists must be a folder of the tree. False when one cannot be made or opened; a link in a
    // step's place gives kErrorCantResolveFilename.
    bool MakeFolders(const std::string& folder);
    // Writes `size` bytes to `path` as a new file (never through an existing entry or link), with
    // the permission bits `mode` where given, else the execute bits where its content is a program
    // (Files.h, SetProgramMode). 0 when done; 1 when it cannot be created; 2 when a write or the
    // close failed (the file is then removed).
    int WriteNewFile(const std::string& path, const void* data, size_t size,
                     std::optional<uint32_t> mode = std::nullopt);
    // Renames the entry at `path` to `newName` in the same folder, replacing a file of that name
    // unless the layer refuses to (Files.h MoveFile: a folder, a read-only or running program file
    // gives kErrorAccessDenied). Neither name is followed where it is a link.
    bool RenameInFolder(const std::string& path, const std::string& newName);
    // Starts the program file at `path` (a regular file, not a link) with `commandLine` (carried
    // exactly, Process.h) in a session of its own, with the folder that holds it as working folder:
    // the very file and folder below this open root, whatever a path leads to now. Nobody waits
    // for it. False and the last error when it is no file here or cannot be started.
    bool StartDetachedProgram(const std::string& path, const std::string& commandLine);

    // Whether the entry is a link whose target is a folder (the target is looked at, not entered).
    bool IsLinkToFolder(const std::string& path);
    // Whether the entry is a regular file, not a link, reached without links.
    bool IsPlainFile(const std::string& path);

    // Whether the open root is the folder that `nativePath` names now (links followed): the same
    // device and inode, whatever either path is spelt like.
    bool RootIs(const std::string& nativePath) const;
    FileIdentity RootIdentity() const;
    // Whether the open root is the top folder of a mounted file system.
    bool RootIsMountPoint() const;
    // Takes the lock on the open root that says one job works on this folder (an exclusive flock
    // on its handle, held until the object is destroyed); false at once, without waiting, while
    // another holder, in this process or another, has it.
    bool TryLockRoot();
    // Takes the same lock shared, or turns this object's exclusive one into a shared one: many
    // jobs may hold it shared at once. Waits while another holder has it exclusively.
    bool ShareRootLock();
    // Removes the emptied root from the folder it was opened in, only while that name still
    // leads to the very folder that was opened.
    bool RemoveRoot();

private:
    FolderTree(int rootFd, int parentFd, std::string rootName);
    static std::unique_ptr<FolderTree> OpenSteps(const std::string& root, bool make);
    // The folder at `fd` when it lies in the root's own mount (not the top of another mount, bind
    // mounts of the same file system included); else closes it and gives -1 (kErrorNotSameDevice).
    int OnRootMount(int fd);
    // The open folder that holds the last component of `path`, and that component; -1 (and the
    // last error) when a folder on the way is missing or a link.
    int OpenParent(const std::string& path, std::string& leaf);
    // The open folder of `components` below the root, opened (and with `make`, made) from the
    // longest chain still open; -1 and the last error when a step fails.
    int OpenChain(const std::vector<std::string>& components, bool make);
    // OpenParent, and the entry's own status (a link's, not its target's); -1 also when the path
    // names the root or nothing.
    int OpenEntry(const std::string& path, std::string& leaf, struct ::stat& st);
    void CloseChain(size_t keep);
    // DeleteFile with the layer's refusals (`layerRules`), else UnlinkFile.
    bool RemoveFileEntry(const std::string& path, bool layerRules);

    int rootFd_;
    int parentFd_;  // the folder the root was opened in, -1 for "/"
    std::string rootName_;
    uint64_t rootDevice_ = 0;
    uint64_t rootInode_ = 0;
    uint64_t rootMount_ = 0;               // the root's mount id, 0 where the system does not tell it
    std::vector<std::string> chainNames_;  // the folders open below the root, outermost first
    std::vector<int> chainFds_;
};

}  // namespace plat
