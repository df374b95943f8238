#include "setup/core/InstallWorker.h"

#include <memory>

#include "platform/base/Files.h"
#include "platform/base/FolderTree.h"
#include "platform/base/LastError.h"
#include "platform/base/Text.h"
#include "setup/core/ExtractResourceFile.h"
#include "setup/core/FinishInstall.h"
#include "setup/core/InstallEvents.h"
#include "setup/core/InstallFailure.h"
#include "setup/core/InstallFolders.h"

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
    // Every run holds the install folder's lock shared while it writes; one that finds nobody
    // holding it first takes it alone for a moment to remove what runs killed mid-copy left.
    if (installFolder) {
        if (installFolder->TryLockRoot()) {
            RemoveLeftoverPartFiles(*installFolder, job.records);
        }
        installFolder->ShareRootLock();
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
    switch (FinishInstall(*installFolder, folder, job.ending)) {
        case FinishResult::kDone:
            break;
        case FinishResult::kEnded:
            return 0;
        case FinishResult::kFolderMoved:
            return Fail(job, folder, kFailWriteFile);
    }
    plat::PostMessage(job.window, plat::WM_COMMAND, plat::IDCANCEL, 0);
    return 1;
}
