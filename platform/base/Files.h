#pragma once
// Files and folders with the Windows rules the callers rely on. Paths are narrow UTF-8 text in the
// Windows form the callers use: `\` or `/` separators, relative to the current folder.
// `ToNativePath` maps them: separators become `/`, and each existing component is matched
// exactly, else an existing entry that differs only in letter case (files made for Windows keep
// working); new names are created as given. A name ending in ".lnk" that does not exist names the
// ".desktop" file of the same base name (shortcuts are desktop entries, Shell.h).
// The read-only attribute is the owner write bit, and the layer itself refuses to delete, rename
// over or open for writing a read-only file (kErrorAccessDenied), also for root.
// Every failing call sets the last error (LastError.h): 2 a missing file, 3 a missing folder on
// the way, 5 access denied (read-only, a folder given as a file), 32 a running program file
// written to, 80/183 an existing target, 145 a folder not empty, 206 a name or path too long.
// Thread-safe; results are the caller's. No call follows a symbolic link into a folder when
// listing or deleting: attributes and listings report a link as kAttributeReparsePoint alone
// (never with kAttributeDirectory), DeleteFile and RemoveDirectory remove the link itself.
// PathExists, IsDirectory and GetFileSize look through links.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace plat {

std::string ToNativePath(const std::string& windowsPath);

// Each `\` becomes `/` and nothing else changes: no letter-case matching, no drive handling. The
// one place where the Windows separator is turned into this system's, for every path or address
// that must be taken as written.
std::string WithSlashSeparators(std::string path);

// True when the path starts with a drive ("C:\...", "c:", "C:name"). No drives exist here: such a
// path names nothing, so every call on it fails with kErrorPathNotFound and nothing is created.
bool HasDriveLetter(const std::string& path);

// The user's home folder without trailing separator ($HOME, else the password database entry):
// the base of a folder the Windows suite puts at the root of a drive ("C:\Velmora").
std::string GetHomeFolder();

// Attribute bits as Windows reports them.
enum FileAttribute : uint32_t {
    kAttributeReadOnly = 0x1,
    kAttributeHidden = 0x2,
    kAttributeDirectory = 0x10,
    kAttributeArchive = 0x20,
    kAttributeNormal = 0x80,
    kAttributeReparsePoint = 0x400,  // a symbolic link
};
inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;

uint32_t GetFileAttributes(const std::string& path);                   // kInvalidFileAttributes when missing
bool SetFileAttributes(const std::string& path, uint32_t attributes);  // only read-only is kept
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);

// -1 when the file cannot be opened.
int64_t GetFileSize(const std::string& path);

// Windows CopyFile: fails when the target exists and `failIfExists`, or is read-only. The copy
// keeps the source's read-only bit and modification time; its execute bits follow its content.
bool CopyFile(const std::string& source, const std::string& target, bool failIfExists);
// Rename; replaces an existing (writable) target file when `replaceExisting`.
bool MoveFile(const std::string& source, const std::string& target, bool replaceExisting);
bool DeleteFile(const std::string& path);  // a file or a link, never a folder

// Programs the suite writes must run: a regular file whose first bytes are an ELF header or "#!"
// gets the execute bits wherever it is readable, any other file loses them (the write bits are
// left as they are). CopyFile and MoveFile do this to every file they put in place; a writer that
// creates a file at its final path calls it after closing the file. False (and the last error)
// when the file cannot be read or its mode not changed.
bool SetProgramMode(const std::string& path);
bool CreateDirectory(const std::string& path);  // one level; fails when it exists (183)
bool RemoveDirectory(const std::string& path);  // empty folders only, or a link to a folder

struct DirEntry {
    std::string name;  // plain name; "." and ".." are never listed
    uint32_t attributes = 0;
    int64_t size = 0;
};
// The entries of a folder, links reported as links (kAttributeReparsePoint) and never followed.
// nullopt when the folder cannot be listed (missing, not a folder).
std::optional<std::vector<DirEntry>> ListDirectory(const std::string& folder);

// Bytes free to this user on the file system of the path's nearest existing folder; -1 on failure
// (a drive-letter path: kErrorPathNotFound).
int64_t GetFreeDiskSpace(const std::string& path);

// fopen on the mapped path; honours the read-only rule for write modes. The file is not inherited
// by child processes. The caller closes it.
FILE* OpenFile(const std::string& path, const char* mode);

// The private per-user temporary folder (mode 0700, created on first use), ending with '/'. It lies
// below the user's TMPDIR, also once the libraries' temporary folder has been moved.
std::string GetTempFolder();
// Points TMPDIR at `folder` from now on, for the libraries this process loads and the processes
// they start (the browser's); the layer's own temporary folder and the programs the layer starts
// keep the user's TMPDIR. Call it before other threads read the environment.
void MoveLibrariesTempFolder(const std::string& folder);
// The user's TMPDIR as the process found it; nullopt when it was not set.
std::optional<std::string> UserTmpdir();
std::string GetCurrentFolder();
bool SetCurrentFolder(const std::string& path);
// Full path of the running program file (the working copy's own path, e.g. ".../Launch.bin").
std::string GetModulePath();

// Path helpers in the Windows style: the part after the last `\` or `/`, the part before it.
std::string FileNameOf(const std::string& path);
std::string FolderOf(const std::string& path);

}  // namespace plat
