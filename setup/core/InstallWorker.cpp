#include "setup/core/InstallWorker.h"

#include <functional>
#include <memory>

#include "platform/base/Files.h"
#include "platform/base/FolderTree.h"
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
    job.failure = DescribeInstallFailure(file, error);
    plat::PostMessage(job.window, WM_INSTALL_FAILED, 0, 0);
    return 0;
}

// Writes one record's file through the open install folder; false, with the detail event sent and
// the cause as the last error, when it cannot, or when the install folder could not be opened
// (`openError`).
bool InstallRecord(const InstallJob& job, plat::FolderTree* installFolder, uint32_t openError,
                   const InstallFileRecord& record) {
    if (installFolder == nullptr) {
        plat::SetLastError(openError);
        SendInstallFail(kFailCreateDir);
        return false;
    }
    return ExtractResourceFile(*installFolder, plat::WithSlashSeparators(RecordPath(record)),
                               RecordResourceName(record), RecordPath(record), job.find);
}

// Whether the install folder's path still leads, without a link, to the folder written to: the
// final steps name the installation by that path.
bool StillAt(const plat::FolderTree& written, const std::wstring& folder) {
    const std::unique_ptr<plat::FolderTree> named = plat::FolderTree::Open(plat::WideToUtf8(folder));
    return named != nullptr && named->RootIdentity() == written.RootIdentity();
}

}  // namespace

int InstallPercentage(size_t index, size_t count) {
    return static_cast<int>(static_cast<double>(index) / static_cast<double>(count) * 100.0);
}

uint32_t InstallThreadProc(InstallJob& job) {
    const std::wstring folder = job.installFolder;
    // Every file is written through the folder opened here, never by its path again.
    const std::unique_ptr<plat::FolderTree> installFolder =
        plat::FolderTree::OpenMaking(plat::WideToUtf8(folder));
    const uint32_t openError = plat::GetLastError();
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
        const InstallFileRecord& record = job.records[i - 1];
        if (!InstallRecord(job, installFolder.get(), openError, record)) {
            return Fail(job, JoinInstallPath(folder, plat::Utf8ToWide(RecordPath(record))), kFailWriteFile);
        }
    }
    if (!installFolder || !StillAt(*installFolder, folder)) {
        plat::SetLastError(installFolder ? plat::kErrorCantResolveFilename : openError);
        return Fail(job, folder, kFailWriteFile);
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
