#include "setup/core/InstallWorker.h"

#include <memory>
#include <utility>

#include "platform/base/Files.h"
#include "platform/base/FolderTree.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/Text.h"
#include "setup/core/ExtractResourceFile.h"
#include "setup/core/FinishInstall.h"
#include "setup/core/InstallEvents.h"
#include "setup/core/InstallFailure.h"
#include "setup/core/InstallFolderContents.h"
#include "setup/core/InstallFolders.h"

namespace {

void SendProgress(const InstallJob& job, int percentage) {
    plat::SendMessage(job.window, WM_INSTALL_PROGRESS, static_cast<plat::WPARAM>(percentage), 0);
}

// Tells the window why the install stopped.
uint32_t Stop(InstallJob& job, InstallFailure failure) {
    job.failure = std::move(failure);
    plat::PostMessage(job.window, WM_INSTALL_FAILED, 0, 0);
    return 0;
}

// Sends the "write file" event and tells the window which file failed and why (the last error).
uint32_t Fail(InstallJob& job, const std::wstring& file, const wchar_t* detail) {
    uint32_t error = plat::GetLastError();
    // The layer refuses to replace a running program as Windows does; the user is told the truth.
    if (error == plat::kErrorAccessDenied && plat::IsProgramFileRunning(plat::WideToUtf8(file)))
        error = plat::kErrorSharingViolation;
    SendInstallFail(detail);
    return Stop(job, DescribeInstallFailure(file, error));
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
    plat::FileIdentity launcherFolder;
    if (installFolder) {
        // One setup at a time in a folder, from its judgement to its launcher's start: a second one
        // is told so, before it meets the files and the running launcher of the first.
        if (!installFolder->TryLockRoot()) {
            return Stop(job, plat::GetLastError() == plat::kErrorSharingViolation
                                 ? DescribeFolderRefusal(FolderRefusal::kOtherSetup, folder)
                                 : DescribeInstallFailure(folder, plat::GetLastError()));
        }
        std::string where;
        switch (JudgeInstallFolderContents(*installFolder, job.records, where)) {
            case FolderContents::kTaken:
                break;
            case FolderContents::kOtherFiles:
                return Stop(job, DescribeFolderRefusal(FolderRefusal::kOtherFiles, folder));
            case FolderContents::kUnreadable:
                return Stop(job,
                            DescribeInstallFailure(
                                where.empty() ? folder : JoinInstallPath(folder, plat::Utf8ToWide(where)),
                                plat::GetLastError()));
        }
        RemoveLeftoverPartFiles(*installFolder, job.records);
        // The launcher folder the files go into, for the check after the last one.
        const std::string launcher = plat::WideToUtf8(kLauncherFolderName);
        if (installFolder->MakeFolders(launcher))
            (void)installFolder->List(launcher, &launcherFolder);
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
    if (!installFolder) {  // an empty table: no file has met the folder that could not be opened
        plat::SetLastError(openError);
        return Fail(job, folder, kFailWriteFile);
    }
    InstallFailure failure;
    switch (FinishInstall(*installFolder, folder, launcherFolder, job.ending, failure)) {
        case FinishResult::kDone:
            break;
        case FinishResult::kEnded:
            return 0;
        case FinishResult::kFolderChanged:
            SendInstallFail(kFailWriteFile);
            return Stop(job, std::move(failure));
        case FinishResult::kLauncherNotStarted:
            return Stop(job, std::move(failure));
    }
    plat::PostMessage(job.window, plat::WM_COMMAND, plat::IDCANCEL, 0);
    return 1;
}
