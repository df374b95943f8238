/*
 * Lists a folder into a map of paths with sizes and digests, and turns that map into the version
 * list text or a copied folder. Map keys use '\' and fix the order of the list; the native path
 * kept beside each key is what gets opened. Helpers that can fail return false and fill `error`,
 * which must not be null.
 */
#include "tools/tree-builder/TreeFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/KoChecksum_CRC.h"
#include "engine/core/KoChecksum_MD5.h"
#include "tests/fixtures/crypt/CryptWriter.h"

namespace fs = std::filesystem;

namespace velmora::tools {

std::string NativeRelative(const std::string& listedPath) {
    std::string native = listedPath;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

std::string FileMd5(const std::string& path) {
    std::string hex;
    KoChecksum_MD5::GetInstance()->MakeFileHex(path, &hex);
    return hex;
}

bool ListVersionFiles(const std::string& folder, std::map<std::string, VersionFile>* files,
                      std::string* error) {
    std::error_code code;
    if (!fs::is_directory(folder, code)) {
        *error = "not a folder: " + folder;
        return false;
    }
    // The map is cleared only once the folder is known to exist; a later failure leaves it partly
    // filled.
    files->clear();
    // Uses the error-code forms of construction and increment, so a folder that cannot be read
    // ends the loop instead of throwing. The check of `code` after the loop tells that apart from
    // a normal end.
    for (auto it = fs::recursive_directory_iterator(folder, code);
         !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        if (!it->is_regular_file()) {
            continue;
        }
        std::string relative = fs::relative(it->path(), folder).generic_string();
        // Compares the whole relative path, so only the top-level file is skipped;
        // "data/GameInfo.ini" is listed like any other.
        if (relative == "GameInfo.ini") {
            continue;
        }
        // Done before the path becomes a key, because the separator affects the order: "a0" sorts
        // before "a\b", but would sort after "a/b".
        std::replace(relative.begin(), relative.end(), '/', '\\');
        VersionFile file;
        file.nativePath = it->path().string();
        file.size = static_cast<int64_t>(it->file_size());
        bool digested = KoChecksum_MD5::GetInstance()->MakeFileHex(file.nativePath, &file.md5) &&
                        KoChecksum_CRC::GetInstance()->MakeFileHex(file.nativePath, &file.crc);
        // A failed digest is accepted for an empty file, since the next step gives it fixed
        // values; for any other file it ends the listing.
        if (!digested && file.size > 0) {
            *error = "cannot digest " + file.nativePath;
            return false;
        }
        if (file.size == 0) {
            file.md5 = "D41D8CD98F00B204E9800998ECF8427E";
            file.crc = "00000000";
        }
        (*files)[relative] = file;
    }
    if (code) {
        *error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    return true;
}

// Entries are numbered from 0 in map order, so two files give FileCount=2 with File0 and File1. A
// line reads like "File0=data\a.txt,MD5,CRC,12,0" for a 12-byte file. The text depends only on the
// version and the map.
std::string FileListText(const std::string& version, const std::map<std::string, VersionFile>& files) {
    std::string text = "[Version]\r\nVersion=" + version +
                       "\r\n[FileList]\r\nFileCount=" + std::to_string(files.size()) + "\r\n";
    int index = 0;
    for (const auto& [path, file] : files) {
        text += "File" + std::to_string(index++) + "=" + path + "," + file.md5 + "," + file.crc + "," +
                std::to_string(file.size) + ",0\r\n";
    }
    return text;
}

bool WriteBytes(const std::string& path, const std::string& bytes, std::string* error) {
    std::error_code code;
    fs::path native(path);
    if (native.has_parent_path()) {
        // The result is not tested here: if the folder could not be made, opening the file fails
        // and is reported below.
        fs::create_directories(native.parent_path(), code);
    }
    // Binary mode keeps the "\r\n" of the texts and enciphered bytes unchanged on every platform.
    std::ofstream out(native, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so a write that fails only at that point is
    // still noticed.
    out.close();
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WriteListFile(const std::string& path, const std::string& text, bool encipher, std::string* error) {
    return WriteBytes(path, encipher ? velmora::test::MakeCryptContainer(text) : text, error);
}

bool MakeFileListText(const std::string& folder, const std::string& version, std::string* text,
                      std::string* error) {
    std::map<std::string, VersionFile> files;
    // `text` is left as it was when the listing fails.
    if (!ListVersionFiles(folder, &files, error)) {
        return false;
    }
    *text = FileListText(version, files);
    return true;
}

bool CopyVersionFiles(const std::map<std::string, VersionFile>& files, const std::string& target,
                      std::string* error) {
    for (const auto& [path, file] : files) {
        fs::path destination = fs::path(target) / NativeRelative(path);
        std::error_code code;
        fs::create_directories(destination.parent_path(), code);
        // Replaces files of an earlier build in the same place. Files there that are not in the
        // map are left alone, and a failure keeps the copies already made.
        fs::copy_file(file.nativePath, destination, fs::copy_options::overwrite_existing, code);
        if (code) {
            *error = "cannot copy " + file.nativePath + ": " + code.message();
            return false;
        }
    }
    return true;
}

}  // namespace velmora::tools
