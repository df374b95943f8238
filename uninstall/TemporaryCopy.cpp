/*
 * Moves the removal out of the installed program file by copying that file to a temporary folder
 * and starting the copy. The folder is secured first, the old copy is removed next, the new one is
 * written, and the start comes last. The started copy is recognised by its command line alone,
 * through the same switch text.
 */
#include "uninstall/TemporaryCopy.h"

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/PrivateFiles.h"
#include "platform/base/Process.h"
#include "platform/base/Text.h"
#include "uninstall/UninstallKey.h"

using namespace plat;

namespace {
constexpr int kRetries = 20;
constexpr uint32_t kRetryPause = 100;

// One attempt and up to kRetries more, kRetryPause apart; a last pause after the last failure.
bool WithRetries(const std::function<bool()>& attempt) {
    // When every attempt fails, 21 attempts and 21 pauses of 100 ms take about 2.1 seconds, plus
    // the attempts' own time.
    if (attempt())
        return true;
    for (int retry = 0; retry < kRetries; ++retry) {
        Sleep(kRetryPause);
        if (attempt())
            return true;
    }
    Sleep(kRetryPause);
    return false;
}

// Nothing at the path, or what is there (a link too, never followed) deleted.
bool RemoveStaleCopy(const std::string& path) {
    if (GetFileAttributes(path) == kInvalidFileAttributes)
        return true;
    // Clears a read-only mark first, since Windows refuses to delete a read-only file.
    SetFileAttributes(path, kAttributeNormal);
    return DeleteFile(path);
}
}  // namespace

bool IsWindowProcessCommandLine(const std::string& commandLine) {
    return commandLine.find(kRunbinSwitch) != std::string::npos;
}

std::string TemporaryCopyFolder() {
    return GetTempFolder() + "\\" + WideToUtf8(GetUninstallKeyName());
}

std::string TemporaryCopyPath() {
    return TemporaryCopyFolder() + "\\~un.bin";
}

bool RelaunchFromTemporaryCopy(const std::function<std::string()>& ownProgramPath) {
    if (!CreatePrivateFolder(TemporaryCopyFolder()))
        return false;
    const std::string copy = TemporaryCopyPath();
    if (!WithRetries([&] { return RemoveStaleCopy(copy); }))
        return false;
    // Removes again before each copy, so a file that appeared after the first removal does not
    // stop the retries.
    if (!WithRetries([&] { return RemoveStaleCopy(copy) && CopyFileExclusive(ownProgramPath(), copy); }))
        return false;
    // The quotes keep a path with spaces in one argument.
    StartDetachedProcess("\"" + ToNativePath(copy) + "\" " + kRunbinSwitch, "");
    return true;
}
