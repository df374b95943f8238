#include "setup/core/InstallWorker.h"

#include <functional>

#include "platform/base/LastError.h"
#include "platform/base/Text.h"
#include "setup/core/ExtractResourceFile.h"
#include "setup/core/GameShortcuts.h"
#include "setup/core/InstallEvents.h"
#include "setup/core/InstallFailure.h"
#include "setup/core/InstallFolders.h"
#include "setup/core/StartLauncher.h"
#include "setup/core/UninstallEntry.h"
#include "telemetry/BiEvent.h"

namespace {

void SendProgress(const InstallJob& job, int percentage) {
    plat::SendMessage(job.window, WM_INSTALL_PROGRESS, static_cast<plat::WPARAM>(percentage), 0);
}

// Sends the "write file" event and tells the window which file failed and why (the last error).
uint32_t Fail(InstallJob& job, const std::wstring& file, const wchar_t* detail) {
    const uint32_t error = plat::GetLastError();
    SendInstallFail(detail);
    job.failure = InstallFailureText(file, error);
    plat::PostMessage(job.window, WM_INSTALL_FAILED, 0, 0);
    return 0;
}

bool InstallRecord(const InstallJob& job, const InstallFileRecord& record) {
    const std::wstring relative = plat::Utf8ToWide(RecordPath(record));
    if (LeadsThroughLink(job.installFolder, relative)) {
        plat::SetLastError(plat::kErrorCantResolveFilename);
        SendInstallFail(kFailCreateDir);
        return false;
    }
    const std::wstring target = JoinInstallPath(job.installFolder, relative);
    return ExtractResourceFile(target, RecordResourceName(record), RecordPath(record), job.find);
}

}  // namespace

int InstallPercentage(size_t index, size_t count) {
    return static_cast<int>(static_cast<double>(index) / static_cast<double>(count) * 100.0);
}

uint32_t InstallThreadProc(InstallJob& job) {
    const std::wstring folder = job.installFolder;
    MakeFolderForPath(folder, false);
    job.records.clear();  // a retry reads the table afresh
    if (!ReadInstallTable(job.records, job.find)) {
        SendProgress(job, 100);
        plat::SetLastError(plat::kErrorResourceNameNotFound);
        return Fail(job, L"the installer's file table", kFailReadFile);
    }
    const size_t count = job.records.size();
    for (size_t i = 1; i <= count; ++i) {
        if (job.ending) {
            return 0;
        }
        SendProgress(job, InstallPercentage(i, count));
        if (!InstallRecord(job, job.records[i - 1])) {
            return Fail(job, JoinInstallPath(folder, plat::Utf8ToWide(RecordPath(job.records[i - 1]))),
                        kFailWriteFile);
        }
    }
    // Each final step is skipped once the window has ended, so a closed installer leaves no entry,
    // shortcut or running launcher behind.
    const std::function<void()> finalSteps[] = {
        [] { SendBiEvent(kInstallSuccessEvent, L""); },
        [&folder] { WriteUninstallEntry(folder); },
        [&folder] { CreateShortcuts(folder); },
        [&folder] { StartLauncher(LauncherPathOf(folder)); },
    };
    for (const std::function<void()>& step : finalSteps) {
        if (job.ending) {
            return 0;
        }
        step();
    }
    plat::PostMessage(job.window, plat::WM_COMMAND, plat::IDCANCEL, 0);
    return 1;
}
