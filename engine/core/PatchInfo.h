#pragma once
// KoPatchInfo: a patch description ("patchinfo_<from>_<to>.ini", a CryptFile container or plain
// INI) or an install description ("intallinfo_<version>.ini", plain): the two versions, the
// packages and, for a patch, the files of each package. Reading deciphers the file in place.
// Single-threaded; made on the stack and filled once.
#include <cstdint>
#include <string>
#include <vector>

enum PatchFileOp : int {
    PATCH_FILE_NEW = 1,     // the file is added
    PATCH_FILE_UPDATE = 2,  // the file is replaced, by whole content or by a diff
    PATCH_FILE_DELETE = 3,  // the file is removed from the game folder
};

struct PatchFileRecord {
    std::string path;  // relative to the game folder; also the entry name in the package
    int op = 0;        // a PatchFileOp; other values leave the file alone
    int number = 0;
    std::string m_md5Check;  // MD5 of the content after the step
    std::string md5Old;      // MD5 of the installed file a diff applies to
};

struct PatchPackageRecord {
    std::string name;  // zip file name, relative to the description's folder
    int fileCount = 0;
    int64_t size = 0;  // 64-bit: packages pass 2 GiB
    std::string md5;
    std::vector<PatchFileRecord> files;
};

class KoPatchInfo {
public:
    // Results of the readers.
    enum : int {
        kReadOk = 0,
        kEmptyPath = -1,
        kUnreadable = 1,  // missing, unreadable, oversized or corrupt: nothing was read
    };
    // Counts beyond these are not read: a description cannot make the reader loop without end.
    static constexpr int kMaxPackages = 10000;
    static constexpr int kMaxFileLines = 1000000;  // over all packages together

    KoPatchInfo() = default;
    virtual ~KoPatchInfo();

    int InputPatchInfoFile(std::string path);
    // Versions and package lines, no file lines.
    int InputPackageList(std::string path);
    std::vector<PatchPackageRecord> GetPackages() const { return m_packages; }

    std::string m_versionOld;
    std::string m_versionNew;
    std::vector<PatchPackageRecord> m_packages;

private:
    int Read(const std::string& path, bool withFiles);
};
