/*
 * Inspects an installation through the file system, the registry, the shortcut files and the
 * process list, without asking the installed programs. The checks are independent and keep no
 * state between calls, so they can run in any order. Paths from the suite may use backslashes;
 * where two paths are compared, both go through Canonical first so that spelling and symbolic
 * links do not count as differences.
 */
#include "tools/journey/SuiteState.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "platform/base/Shell.h"
#include "platform/base/Text.h"

namespace fs = std::filesystem;

namespace velmora::tools {

namespace {

bool SameBytes(const fs::path& a, const fs::path& b) {
    std::error_code code;
    // A failed file_size returns the largest possible value. One missing file thus makes the sizes
    // differ; if both are missing the values match, and the error code decides.
    if (fs::file_size(a, code) != fs::file_size(b, code) || code) {
        return false;
    }
    std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
    std::vector<char> leftBlock(1 << 16), rightBlock(1 << 16);
    // Reads 64 KiB at a time. A file of exactly 65536 bytes fills the first block without reaching
    // its end; the second round reads 0 bytes and sets eof. A read error stops the loop without
    // eof and so counts as a difference.
    while (left && right) {
        left.read(leftBlock.data(), static_cast<std::streamsize>(leftBlock.size()));
        right.read(rightBlock.data(), static_cast<std::streamsize>(rightBlock.size()));
        if (left.gcount() != right.gcount() ||
            !std::equal(leftBlock.begin(), leftBlock.begin() + left.gcount(), rightBlock.begin())) {
            return false;
        }
    }
    return left.eof() && right.eof();
}

// weakly_canonical resolves the part of the path that exists and keeps the rest, so a missing file
// can still be compared. On an error the path is used as it was given.
std::string Canonical(const std::string& path) {
    std::error_code code;
    const fs::path canonical = fs::weakly_canonical(NativePath(path), code);
    return code ? path : canonical.string();
}

}  // namespace

std::string NativePath(const std::string& suitePath) {
    std::string path = suitePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string CompareFolders(const std::string& expected, const std::string& actual, bool exact,
                           const std::vector<std::string>& ignore) {
    std::error_code code;
    if (!fs::is_directory(actual, code)) {
        return actual + " is missing";
    }
    // The `ignore` list does not apply in this direction: an expected file inside an ignored
    // folder must still be present and equal.
    for (auto it = fs::recursive_directory_iterator(expected, code);
         !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        if (it->is_regular_file()) {
            const fs::path relative = fs::relative(it->path(), expected);
            if (!SameBytes(it->path(), fs::path(actual) / relative)) {
                return relative.generic_string() + " is missing or differs";
            }
        }
    }
    if (!exact) {
        return "";
    }
    for (auto it = fs::recursive_directory_iterator(actual, code);
         !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        const std::string relative = fs::relative(it->path(), actual).generic_string();
        // The whole relative path has to match, so "Logs" skips the top-level folder but not
        // "Data/Logs". Skipping means not descending. Extra folders are not reported themselves,
        // only the files in them.
        if (it->is_directory() && std::find(ignore.begin(), ignore.end(), relative) != ignore.end()) {
            it.disable_recursion_pending();
        } else if (!it->is_directory() && !fs::exists(fs::path(expected) / relative)) {
            return relative + " is not published";
        }
    }
    return "";
}

// Looks in the 32-bit view of the registry, like UninstallEntryExists. An existing but empty value
// also gives "", so use that function to ask whether the entry is there.
std::string UninstallValue(const std::string& name) {
    plat::RegKeyPtr key;
    std::wstring value;
    if (plat::RegOpenKey(plat::Hive::LocalMachine, kUninstallKey, plat::kKeyWow64_32Key, key) != 0 || !key ||
        key->GetString(plat::Utf8ToWide(name), value) != 0) {
        return "";
    }
    return plat::WideToUtf8(value);
}

bool UninstallEntryExists() {
    plat::RegKeyPtr key;
    return plat::RegOpenKey(plat::Hive::LocalMachine, kUninstallKey, plat::kKeyWow64_32Key, key) == 0 && key;
}

std::vector<std::string> ShortcutPaths(const std::string& installFolder) {
    return {plat::ShortcutFileOf(plat::GetSpecialFolder(plat::SpecialFolder::Desktop) + "/Velmora.lnk"),
            plat::ShortcutFileOf(plat::GetSpecialFolder(plat::SpecialFolder::StartMenu) + "/Velmora.lnk"),
            plat::ShortcutFileOf(installFolder + "/Velmora.lnk")};
}

std::string CheckShortcut(const std::string& shortcutPath, const std::string& launcherProgram) {
    plat::Shortcut shortcut;
    if (!plat::ReadShortcut(shortcutPath, shortcut)) {
        return shortcutPath + " is missing or unreadable";
    }
    if (Canonical(shortcut.target) != Canonical(launcherProgram)) {
        return shortcutPath + " starts " + shortcut.target + ", not " + launcherProgram;
    }
    // The working folder has to be the one that holds the launcher program, compared in canonical
    // form like the target.
    if (Canonical(shortcut.workingFolder) != Canonical(fs::path(launcherProgram).parent_path().string())) {
        return shortcutPath + " starts in " + shortcut.workingFolder;
    }
    return "";
}

std::vector<int> ProgramsRunningFrom(const std::string& folder, const std::string& name) {
    // The closing slash keeps neighbours apart: a program in /opt/game2 does not match the folder
    // /opt/game. The rfind at position 0 is a starts-with test.
    const std::string prefix = Canonical(folder) + "/";
    std::vector<int> pids;
    for (const plat::ProcessInfo& process : plat::ListProcesses()) {
        if (process.exePath.rfind(prefix, 0) == 0 && (name.empty() || process.exeName == name)) {
            pids.push_back(process.pid);
        }
    }
    return pids;
}

}  // namespace velmora::tools
