/*
 * Finds the delivered client folder, lists its files and copies those that are new or differ to
 * the same relative path one level up. With no such folder, or when the listing fails, nothing is
 * copied.
 */
#include "Procedure/SyncClientFolder.h"

#include <cwctype>
#include <set>
#include <string>

#include "Procedure/ProcedureFetch.h"
#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "platform/base/Text.h"

namespace {

// ".\" and the first sub-folder (in byte order) whose lower-cased name is "client"; empty when none.
std::string FindClientFolder() {
    std::set<std::string> folders;
    if (!ListSubFolders("./", folders)) {
        return {};
    }
    for (const std::string& name : folders) {
        std::wstring wide = plat::Utf8ToWide(name);
        for (wchar_t& c : wide) {
            c = static_cast<wchar_t>(towlower(c));
        }
        if (wide == L"client") {
            WriteLog("wan");
            return ".\\" + name;
        }
    }
    return {};
}

}  // namespace

void SyncClientFolder() {
    const std::string clientFolder = FindClientFolder();
    if (clientFolder.empty()) {
        return;
    }
    std::set<std::string> files;
    if (!ListFilesRecursive(clientFolder, "", files)) {
        return;
    }
    for (const std::string& name : files) {
        const std::string source = clientFolder + "\\" + name;
        // The source path starts with ".\", so one more dot turns it into "..\": ".\Client\a.txt"
        // is copied to "..\Client\a.txt", in the letter case of the delivered folder.
        const std::string target = "." + source;
        if (FileExist(target)) {
            if (FileMd5(source) == FileMd5(target)) {
                continue;
            }
        } else {
            // Only a missing target needs its folder made first; an existing file shows that the
            // folder is there.
            CreateFileDir(target, true);
        }
        CopyFileForce(source, target);
    }
}
