/*
 * Unpacks an archive in two passes over one open directory handle: the first collects the file
 * entry names and checks each one, the second opens the collected names and streams their contents
 * out through WriteEntry. Because checking ends before writing begins, one bad name leaves the
 * disk untouched. The entries share one piece buffer, which grows to the largest piece needed so
 * far.
 */
#include "engine/patch/UnComPress.h"

#include <zzip/zzip.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/FileHelpers.h"
#include "engine/patch/ContainedPath.h"
#include "engine/patch/PlaceFile.h"
#include "engine/patch/WriteAll.h"
#include "platform/base/Files.h"
#include "platform/base/Text.h"

namespace {

constexpr size_t kPieceSize = 10485760;

// Lets unique_ptr close the archive on every return path; entry handles live inside the loop body,
// so each closes before the archive does.
struct DirCloser {
    void operator()(ZZIP_DIR* dir) const { zzip_dir_close(dir); }
};
struct EntryCloser {
    void operator()(ZZIP_FILE* entry) const { zzip_file_close(entry); }
};

bool IsFolderEntry(const std::string& name) {
    return name.empty() || name.back() == '\\' || name.back() == '/';
}

// Copies the entry's declared size beside `path` piece by piece and renames the copy over it;
// false on a short read or write or when the rename fails.
bool WriteEntry(ZZIP_FILE* entry, int64_t size, const std::string& path, std::vector<char>& piece) {
    const std::string beside = BesidePath(path);
    // Removing what stands there first makes the open create a new file instead of writing through
    // a leftover link.
    plat::DeleteFile(beside);
    FILE* out = plat::OpenFile(beside, "wb");
    if (out == nullptr) {
        return false;
    }
    bool ok = true;
    // An entry of 25 MiB goes in reads of 10, 10 and 5 MiB; size 0 skips the loop and leaves an
    // empty file to rename.
    for (int64_t left = size; left > 0 && ok;) {
        size_t want = static_cast<size_t>(std::min<int64_t>(left, kPieceSize));
        if (piece.size() < want) {
            piece.resize(want);
        }
        zzip_ssize_t got = zzip_file_read(entry, piece.data(), want);
        ok = got == static_cast<zzip_ssize_t>(want) && WriteAll(out, piece.data(), want);
        left -= static_cast<int64_t>(want);
    }
    // Closing flushes what stdio still buffers, so a full disk may show only here; it must come
    // before the rename.
    if (std::fclose(out) != 0) {
        ok = false;
    }
    if (!ok || !plat::MoveFile(beside, path, true)) {
        plat::DeleteFile(beside);
        return false;
    }
    return plat::SetProgramMode(path);  // programs among the entries must stay startable
}

}  // namespace

bool UnComPress(std::string zipPath, std::string target, const std::string& heldName,
                const std::string& heldPath) {
    if (zipPath.empty() || target.empty()) {
        return false;
    }
    zzip_error_t error = ZZIP_NO_ERROR;
    std::unique_ptr<ZZIP_DIR, DirCloser> dir(zzip_dir_open(plat::ToNativePath(zipPath).c_str(), &error));
    if (!dir) {
        return false;
    }
    std::vector<std::string> names;
    ZZIP_DIRENT dirent;
    while (zzip_dir_read(dir.get(), &dirent)) {
        std::string name = dirent.d_name != nullptr ? dirent.d_name : "";
        if (IsFolderEntry(name)) {
            continue;
        }
        if (!IsContainedPath(name)) {
            return false;
        }
        names.push_back(std::move(name));
    }

    std::vector<char> piece;
    for (const std::string& name : names) {
        std::unique_ptr<ZZIP_FILE, EntryCloser> entry(zzip_file_open(dir.get(), name.c_str(), ZZIP_CASELESS));
        if (!entry) {
            continue;
        }
        ZZIP_STAT stat;
        if (zzip_file_stat(entry.get(), &stat) != 0 || stat.st_size < 0) {
            continue;
        }
        // The match is on the whole entry name, so the same file name inside a subfolder of the
        // archive is not held.
        const bool held = !heldName.empty() && plat::ToLowerAscii(name) == plat::ToLowerAscii(heldName);
        std::string path = held ? heldPath : target + "\\" + name;
        CreateFileDir(path, true);
        if (!WriteEntry(entry.get(), stat.st_size, path, piece)) {
            return false;
        }
    }
    return true;
}
