/*
 * Splits a list of files into numbered zip packages and describes them in an ini text. The first
 * function writes each zip and then records its size, MD5 and file list; the second turns those
 * records into the text, so it runs on the finished result. Deletions have no data to pack and
 * appear only in the lists.
 */
#include "tools/tree-builder/PackageWriter.h"

#include <filesystem>

#include "tests/fixtures/packages/ZipWriter.h"
#include "tools/tree-builder/TreeFiles.h"

namespace velmora::tools {

// On failure the error is set and the list holds just the packages finished before it; zips
// already written stay in the folder.
bool WritePackages(const std::string& folder, const std::string& prefix, const std::vector<PackedFile>& files,
                   size_t filesPerPackage, std::vector<WrittenPackage>* packages, std::string* error) {
    std::vector<const PackedFile*> entries, deletions;
    for (const PackedFile& file : files) {
        (file.op == 3 ? deletions : entries).push_back(&file);
    }
    // Zero means everything in one package; the minimum of 1 avoids a division by zero when there
    // are only deletions.
    size_t perPackage = filesPerPackage == 0 ? std::max<size_t>(entries.size(), 1) : filesPerPackage;
    // Rounds up: 5 entries at 2 per package give (5 + 1) / 2 = 3 packages holding 2, 2 and 1. With
    // no entries there is still one package, which carries the deletions.
    size_t count = std::max<size_t>(1, (entries.size() + perPackage - 1) / perPackage);
    packages->clear();
    for (size_t n = 0; n < count; ++n) {
        WrittenPackage package;
        package.name = prefix + std::to_string(n) + ".zip";
        std::string zipPath = (std::filesystem::path(folder) / package.name).string();
        fixtures::ZipWriter zip(zipPath);
        for (size_t i = n * perPackage; i < std::min(entries.size(), (n + 1) * perPackage); ++i) {
            const PackedFile& file = *entries[i];
            auto method =
                file.compress ? fixtures::ZipWriter::Method::kDeflated : fixtures::ZipWriter::Method::kStored;
            if (!zip.AddFile(file.path, file.storedFile, method)) {
                *error = "cannot add " + file.path + " to " + zipPath;
                return false;
            }
            package.files.push_back(file);
        }
        // Deletions are listed once, with the last package, and count towards its number of files.
        if (n + 1 == count) {
            for (const PackedFile* file : deletions) {
                package.files.push_back(*file);
            }
        }
        // Closed before the size and MD5 are taken, so both describe the complete file.
        if (!zip.Close()) {
            *error = "cannot write " + zipPath;
            return false;
        }
        package.size = static_cast<long long>(std::filesystem::file_size(zipPath));
        package.md5 = FileMd5(zipPath);
        packages->push_back(std::move(package));
    }
    return true;
}

// Each package line gives name, file count, size and MD5, and its position must match the
// [PackageN] section number below.
std::string PackagesIniText(const std::vector<WrittenPackage>& packages, bool withFiles) {
    std::string text = "[Packages]\r\nPackageNum=" + std::to_string(packages.size()) + "\r\n";
    for (size_t k = 0; k < packages.size(); ++k) {
        const WrittenPackage& package = packages[k];
        text += "Package" + std::to_string(k) + "=" + package.name + "," +
                std::to_string(package.files.size()) + "," + std::to_string(package.size) + "," +
                package.md5 + "\r\n";
    }
    if (!withFiles) {
        return text;
    }
    for (size_t k = 0; k < packages.size(); ++k) {
        text += "[Package" + std::to_string(k) + "]\r\n";
        for (size_t j = 0; j < packages[k].files.size(); ++j) {
            const PackedFile& file = packages[k].files[j];
            // The third field repeats the file's index within its package, so the second file
            // reads File1=path,op,1,new MD5,old MD5.
            text += "File" + std::to_string(j) + "=" + file.path + "," + std::to_string(file.op) + "," +
                    std::to_string(j) + "," + file.md5New + "," + file.md5Old + "\r\n";
        }
    }
    return text;
}

}  // namespace velmora::tools
