#pragma once
// ProcedureRepair: brings a folder in line with the file list that the update server publishes for
// its current version: fetches the version file and the list, deletes the files that the new list
// no longer names, checks every listed file by size and CRC-32, fetches wrong or missing ones with
// an MD5 check and finally puts the downloaded list in place of the local one. The self patch
// (root ".\") and the game repair (root "..\") differ only in sources, work paths and root.
// Run and BuildFetchList run on the procedure worker; SetUrl and Init on the window thread while
// no worker runs.
#include <string>
#include <vector>

#include "Procedure/ProcedureBase.h"
#include "engine/core/VersionRepairInfo.h"

struct UpdateSource;

// True when a's path is greater: unsigned bytes, letter case counts, a longer path with the
// shorter one as prefix is greater.
bool RepairFileRecordGreater(const RepairFileRecord& a, const RepairFileRecord& b);

class ProcedureRepair : public ProcedureBase {
public:
    int Run() override;
    // Reads the downloaded list and the local one, deletes the files only the local list names and
    // takes the downloaded records as the fetch list. False when the downloaded list cannot be read
    // or names a path outside the root (then nothing is deleted).
    bool BuildFetchList(std::string downloadedListPath);

    const std::vector<RepairFileRecord>& FetchList() const { return m_vecFetchList; }
    const std::string& ListVersion() const { return m_strListVersion; }

protected:
    // serverFolder: "LauncherVersion" or "GameVersion"; folderPrefix: "Launcher_" or "Game_";
    // workFolder ends with a backslash.
    ProcedureRepair(const char* serverFolder, const char* folderPrefix, const char* workFolder,
                    const char* downloadFolder, const char* root);

    // Init of both concrete classes: the window, the three sources and the local paths.
    void InitRepair(plat::HWND mainWindow, const char* settingsPath, const UpdateSource& source);
    // Sets the version-file URL and the list prefix URL of one source (0 primary, 1 and 2 backups).
    void SetSourceUrls(int source, const std::string& baseUrl);
    virtual void SetBackUrl1(std::string baseUrl) = 0;
    virtual void SetBackUrl2(std::string baseUrl) = 0;

    std::string m_strListVersion;
    std::string m_strVersionUrl[3];
    std::string m_strListPrefixUrl[3];
    std::string m_strLocalVersionFile;
    std::string m_strLocalListFile;
    std::string m_strDownloadFolder;
    std::string m_strUpdateVerLocalUnCypt;
    std::string m_strRoot;
    int m_nFetchedCount = 0;
    std::vector<RepairFileRecord> m_vecFetchList;

private:
    int FetchFile(const RepairFileRecord& record, int index, bool correct);
    bool ReplaceLocalList();
    void DeleteUnlisted(const std::vector<RepairFileRecord>& unlisted);

    const char* const m_serverFolder;
    const char* const m_folderPrefix;
    const char* const m_workFolder;
    const char* const m_downloadFolderName;
    const char* const m_rootName;
};
