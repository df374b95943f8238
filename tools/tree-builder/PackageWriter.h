#pragma once
// Writes the packages of one patch step or one install page and returns their description lines.
// Native paths; single-threaded.
#include <string>
#include <vector>

namespace velmora::tools {

// One file line of a description and the file whose bytes its package entry stores.
struct PackedFile {
    std::string path;        // listed path ('\'), also the entry name
    int op = 1;              // 1 new, 2 update, 3 delete (no entry)
    std::string storedFile;  // native path of the entry's bytes; empty for deletions
    bool compress = false;   // deflate the entry (plain content) or store it (already packed)
    std::string md5New, md5Old;
};

struct WrittenPackage {
    std::string name;
    std::vector<PackedFile> files;
    long long size = 0;
    std::string md5;
};

// Splits `files` into packages "<prefix><n>.zip" of at most `filesPerPackage` entries (0: one
// package); deletions go with the last package. Always writes at least one package.
bool WritePackages(const std::string& folder, const std::string& prefix, const std::vector<PackedFile>& files,
                   size_t filesPerPackage, std::vector<WrittenPackage>* packages, std::string* error);

// The [Packages] section (and, with `withFiles`, one [Package%d] section per package).
std::string PackagesIniText(const std::vector<WrittenPackage>& packages, bool withFiles);

}  // namespace velmora::tools
