/*
 * Brings a folder into line with a file list from the server. Run fetches the version, then the
 * list of that version; BuildFetchList checks the list, deletes local files it no longer names and
 * keeps all its records, and FetchFile replaces each file that does not match. The local list is
 * replaced last, so a run that fails earlier leaves the old one for the next comparison.
 * InitRepair must have set the paths and source URLs before Run. Constructor arguments tell one
 * repair from another: server folder, prefix, work and download folders, root.
 */
#include "Procedure/ProcedureRepair.h"

#include <algorithm>
#include <iterator>

#include "Procedure/FileCheckAhead.h"
#include "Procedure/ProcedureFetch.h"
#include "Procedure/ProcedureMessages.h"
#include "Procedure/ProcedureTypes.h"
#include "Procedure/UpdateSources.h"
#include "Procedure/VersionFile.h"
#include "engine/core/CryptFile.h"
#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "engine/patch/ContainedPath.h"
#include "platform/base/Files.h"

namespace {

const char kListName[] = "GameInfo.ini";
// The downloaded list is written beside the local one under this name and renamed over it, so the
// local list is never gone before its replacement is complete.
const char kListReplacementSuffix[] = ".new";

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Sorts descending by path alone, byte by byte. Records with the same path count as equal even
// when their MD5 differs, so a changed file is not taken for an unlisted one.
bool RepairFileRecordGreater(const RepairFileRecord& a, const RepairFileRecord& b) {
    return a.path.compare(b.path) > 0;
}

ProcedureRepair::ProcedureRepair(const char* serverFolder, const char* folderPrefix, const char* workFolder,
                                 const char* downloadFolder, const char* root)
    : m_serverFolder(serverFolder),
      m_folderPrefix(folderPrefix),
      m_workFolder(workFolder),
      m_downloadFolderName(downloadFolder),
      m_rootName(root) {}

void ProcedureRepair::InitRepair(plat::HWND mainWindow, const char* settingsPath,
                                 const UpdateSource& source) {
    m_hMainWnd = mainWindow;
    SetUrl(ReadBaseUrl(source, 0, settingsPath));
    SetBackUrl1(ReadBaseUrl(source, 1, settingsPath));
    SetBackUrl2(ReadBaseUrl(source, 2, settingsPath));
    // Joined without a separator, so the work folder must end in a backslash, and so must the
    // root. The download folder must not, as FetchFile adds one.
    m_strLocalVersionFile = std::string(m_workFolder) + "version";
    m_strLocalListFile = std::string(m_workFolder) + kListName;
    m_strDownloadFolder = m_downloadFolderName;
    m_strUpdateVerLocalUnCypt = GetUnCyptTempPath();
    m_strRoot = m_rootName;
}

// The list prefix is completed by the version and a backslash: folder "S", prefix "P_" and version
// "12" give "S\P_12\" below the base URL. `source` must be 0 to 2.
void ProcedureRepair::SetSourceUrls(int source, const std::string& baseUrl) {
    m_strVersionUrl[source] = baseUrl + "\\" + m_serverFolder + "\\version";
    m_strListPrefixUrl[source] = baseUrl + "\\" + m_serverFolder + "\\" + m_folderPrefix;
}

int ProcedureRepair::Run() {
    WriteLog("start repair!");
    // The object is reused for later runs, so the count has to start again.
    m_nFetchedCount = 0;
    CreateFileDir(m_strLocalVersionFile, true);

    if (!DownloadFromAny(*this, m_strVersionUrl, m_strLocalVersionFile)) {
        return REPAIR_ERR_DOWN_VERSION;
    }
    std::string version;
    if (!ReadVersionFile(m_strLocalVersionFile, version)) {
        return REPAIR_ERR_READ_VERSION;
    }

    std::string listUrls[3];
    for (int source = 0; source < 3; ++source) {
        listUrls[source] = m_strListPrefixUrl[source] + version + "\\" + kListName;
    }
    if (!DownloadFromAny(*this, listUrls, m_strLocalListFile)) {
        return REPAIR_ERR_DOWN_GAMEINFO;
    }
    if (!BuildFetchList(m_strLocalListFile)) {
        return REPAIR_ERR_CMP_GAMEINFO;
    }
    if (!CreateFileDir(m_strDownloadFolder, false)) {
        return REPAIR_ERR_CREATE_DIR;
    }

    const int count = static_cast<int>(m_vecFetchList.size());
    SendToMain(WM_PROC_REPAIR_FILE_COUNT, static_cast<plat::WPARAM>(count), 0);
    // Built only now because it works on the finished fetch list, which must not change while the
    // loop runs. The loop index is 1-based for the progress messages, hence the i - 1 for the list
    // and the checks.
    FileCheckAhead checks(m_vecFetchList, m_strRoot);
    for (int i = 1; i <= count; ++i) {
        // The first failure ends the run, but files already replaced stay. The next run goes
        // through the whole list again and skips those that are correct.
        const int result = FetchFile(m_vecFetchList[i - 1], i, checks.IsCorrect(i - 1));
        if (result != 0) {
            return result;
        }
    }
    SendToMain(WM_PROC_REPAIR_FILE_STEP, 4, count);

    if (!ReplaceLocalList()) {
        WriteLog("FILE=%s,LINE=%d ,CopyFile Error szTempLauncherFile =%s , localFile", __FILE__, __LINE__,
                 m_strLocalListFile.c_str());
        return REPAIR_ERR_REPLACE_GAMEINFO;
    }
    // Only fetched files count: a run that merely deleted unlisted files still returns
    // REPAIR_NO_NEED.
    return m_nFetchedCount > 0 ? REPAIR_DONE : REPAIR_NO_NEED;
}

// One record of the file loop (`correct`: its local file matched the record): 0 when the file is
// correct now, else the run's result.
int ProcedureRepair::FetchFile(const RepairFileRecord& record, int index, bool correct) {
    SendToMain(WM_PROC_REPAIR_FILE_STEP, 1, index);
    SendToMain(WM_PROC_REPAIR_FILE_NAME, reinterpret_cast<plat::WPARAM>(record.path.c_str()), 0);

    const std::string localFile = m_strRoot + record.path;
    if (correct) {
        SendToMain(WM_PROC_REPAIR_FILE_STEP, 4, index);
        return 0;
    }

    // Records in different folders can share a file name and so this temporary path: "a\x.dll" and
    // "b\x.dll" both use "x.dll". That works because records are handled one after another and the
    // temporary file is deleted after each copy.
    const std::string tempFile = m_strDownloadFolder + "\\" + FileNamePart(record.path);
    SendToMain(WM_PROC_REPAIR_FILE_STEP, 2, index);
    std::string urls[3];
    for (int source = 0; source < 3; ++source) {
        // Uses the version named inside the list, not the one from the version file that led to
        // the list.
        urls[source] = m_strListPrefixUrl[source] + m_strListVersion + "\\" + record.path;
    }
    // The local file is not touched until this has succeeded.
    if (!FetchWithMd5(*this, urls, tempFile, record.md5, record.size, false)) {
        return REPAIR_ERR_DOWN_FILE;
    }

    CreateFileDir(localFile, true);
    SendToMain(WM_PROC_REPAIR_FILE_STEP, 3, index);
    if (!CopyFileForce(tempFile, localFile)) {
        WriteLog("FILE=%s,LINE=%d ,CopyFile Error szTempLauncherFile =%s , localFile", __FILE__, __LINE__,
                 tempFile.c_str());
        plat::DeleteFile(tempFile);
        return REPAIR_ERR_REPLACE_FILE;
    }
    SendToMain(WM_PROC_REPAIR_FILE_STEP, 4, index);
    plat::DeleteFile(tempFile);
    ++m_nFetchedCount;
    return 0;
}

// All checks on the downloaded list come before the first message or deletion, so a refused list
// leaves the folder and the previous fetch list as they were.
bool ProcedureRepair::BuildFetchList(std::string downloadedListPath) {
    KoVersionRepairInfo downloaded;
    if (!downloaded.InputVerRepairInfoFile(downloadedListPath)) {
        WriteLog("InputVerRepairInfoFile Error m_strUpdateVerLocalUnCypt = %s",
                 m_strUpdateVerLocalUnCypt.c_str());
        return false;
    }
    // A web page, a damaged container or a cut transfer reads as a list with no version or with
    // fewer records than it declares; taken as a list it would delete every local file.
    if (downloaded.m_strVersion.empty() || downloaded.m_vecRecords.empty() ||
        static_cast<int64_t>(downloaded.m_vecRecords.size()) < downloaded.m_nFileCount) {
        WriteLog("FILE=%s,LINE=%d ,GameInfo is not a usable list: version \"%s\", %zu of %d files", __FILE__,
                 __LINE__, downloaded.m_strVersion.c_str(), downloaded.m_vecRecords.size(),
                 downloaded.m_nFileCount);
        return false;
    }
    // Every listed path becomes a file below the root that may be written: one path that leaves
    // the root makes the whole list unusable before anything is touched.
    for (const RepairFileRecord& record : downloaded.m_vecRecords) {
        if (!IsContainedPath(record.path)) {
            WriteLog("FILE=%s,LINE=%d ,GameInfo path outside the folder: %s", __FILE__, __LINE__,
                     record.path.c_str());
            return false;
        }
    }
    KoVersionRepairInfo local;
    // The result is not checked, because a first run may have no local list. With no records read,
    // nothing counts as unlisted and nothing is deleted.
    local.InputVerRepairInfoFile(m_strRoot + kListName);

    SendToMain(WM_PROC_NEW_VERSION, reinterpret_cast<plat::WPARAM>(downloaded.m_strVersion.c_str()), 0);
    SendToMain(WM_PROC_CUR_VERSION, reinterpret_cast<plat::WPARAM>(local.m_strVersion.c_str()), 0);

    std::vector<RepairFileRecord> newRecords = downloaded.m_vecRecords;
    std::vector<RepairFileRecord> oldRecords = local.m_vecRecords;
    // set_difference needs both ranges sorted by the comparison it is given. With old paths a, b,
    // c and new paths b, c, d it yields only a; d is new and is handled through the fetch list.
    std::sort(newRecords.begin(), newRecords.end(), RepairFileRecordGreater);
    std::sort(oldRecords.begin(), oldRecords.end(), RepairFileRecordGreater);
    std::vector<RepairFileRecord> unlisted;
    std::set_difference(oldRecords.begin(), oldRecords.end(), newRecords.begin(), newRecords.end(),
                        std::back_inserter(unlisted), RepairFileRecordGreater);
    DeleteUnlisted(unlisted);

    // The whole list is kept, not just the changes, so files damaged or lost since the last run
    // are found too.
    m_vecFetchList = std::move(newRecords);
    m_strListVersion = downloaded.m_strVersion;
    return true;
}

void ProcedureRepair::DeleteUnlisted(const std::vector<RepairFileRecord>& unlisted) {
    const size_t count = unlisted.size();
    for (size_t k = 1; k <= count; ++k) {
        // Deletion fills the first half of the scale: four files report 12, 25, 37 and 50. With no
        // files the loop body is skipped, so the division never sees a zero count.
        SendToMain(WM_PROC_REPAIR_SCAN, static_cast<plat::WPARAM>(k * 100 / (2 * count)), 0);
        const std::string& path = unlisted[k - 1].path;
        // The local list is outside input too: a path that leaves the root is never deleted.
        if (!IsContainedPath(path)) {
            WriteLog("FILE=%s,LINE=%d ,GameInfo path outside the folder: %s", __FILE__, __LINE__,
                     path.c_str());
            continue;
        }
        // The result is ignored: a file that is already gone does not stop the repair.
        plat::DeleteFile(m_strRoot + path);
    }
}

bool ProcedureRepair::ReplaceLocalList() {
    const std::string target = m_strRoot + kListName;
    const std::string replacement = target + kListReplacementSuffix;
    if (!CopyFileForce(m_strLocalListFile, replacement)) {
        return false;
    }
    // A read-only target would make the overwriting move fail, so the flag is cleared first.
    // Invalid attributes mean there is no list yet and nothing to clear.
    const uint32_t attributes = plat::GetFileAttributes(target);
    if (attributes != plat::kInvalidFileAttributes && (attributes & plat::kAttributeReadOnly) != 0) {
        plat::SetFileAttributes(target, attributes & ~plat::kAttributeReadOnly);
    }
    // Both names lie in the same folder, so this is a rename and not a second copy. If it fails,
    // the replacement is removed and the old list stays.
    if (!plat::MoveFile(replacement, target, true)) {
        plat::DeleteFile(replacement);
        return false;
    }
    return true;
}
