#pragma once
// KoPatchUser: the patch engine. UpdatePatchFile applies one patch step (checks the description,
// the installed version and the packages' MD5, unzips the packages into "TempUpdata\Unzip\",
// unpacks and checks every listed file into "TempUpdata\", then moves the results into the game
// folder); InstallGamePage unzips the packages of a full install into the game root "..\".
// Both report to the owner window with the synchronous messages of PatchMessages.h and return a
// PatchUserResult. Work folders are relative to the current folder (the launcher folder).
//
// Runs on one worker thread; only one engine may run at a time in a process (fixed work folder
// names, the shared LZMA output buffer and the diff program's instance). Lives for one operation.
//
// Every path from a description or a package is checked before anything is written: one that
// would leave its folder fails the step. Game files are replaced by rename once their new content
// is complete, never deleted first.
#include <string>
#include <vector>

#include "engine/core/FreeSpace.h"
#include "engine/core/PatchInfo.h"
#include "engine/patch/PatchUserResult.h"
#include "platform/ui/Messages.h"

class KoPatchUser {
public:
    explicit KoPatchUser(plat::HWND owner);
    virtual ~KoPatchUser();
    KoPatchUser(const KoPatchUser&) = delete;
    KoPatchUser& operator=(const KoPatchUser&) = delete;

    void SetPatchInfo(std::string patchInfoFile, std::string patchDir);
    void SetInstallInfo(std::string installInfoFile, std::string packageDir);
    // Where decoding asks for the room left on its volume; the default asks the platform.
    void SetFreeSpaceQuery(FreeSpaceQuery query);

    int CheckPatchFile();
    int UpdatePatchFile();
    int InstallGamePage();

    bool AnalysisFileNew(const PatchFileRecord& file);
    bool AnalysisFileUpdate(const PatchFileRecord& file);

    // The LZMA block container and the chunk tags (LzmaBlockFile.h, ChunkTags.h).
    bool CheckIsLzma(std::string path);
    // Decodes "TempUpdata\Unzip\" + path into target without the chunk tags, as DoAnalysisFile
    // copies; stops before a block that would leave less than kMinimumFreeSpace on the volume.
    bool DoUnLzma(std::string path, std::string target);
    // Copies source to target without the chunk tags; sets m_bUserXdel when a diff tag was seen.
    bool DoAnalysisFile(std::string source, std::string target);

    plat::HWND m_hOwner;
    std::string m_strGameDir;
    std::string m_strPatchInfoFile;
    std::string m_strPatchDir;
    std::string m_strVersionOld;
    std::string m_strVersionNew;
    bool m_bUserXdel = false;
    std::vector<PatchPackageRecord> m_vecPackages;
    int m_nFileCount = 0;
    int m_nNewCount = 0;
    int m_nUpdateCount = 0;
    int m_nDeleteCount = 0;
    std::string m_strInstallInfoFile;
    std::string m_strPackageDir;

private:
    // Sends to the owner window; nothing when there is none.
    plat::LRESULT Notify(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    int Fail(int result);
    void CountFiles();
    int UnzipPackages();
    int AnalyseFiles();
    int CopyFiles();
    // `keepSource`: a later line of the step places the same work file again.
    int CopyOneFile(const PatchFileRecord& file, bool keepSource);
    // The unzipped entry, unpacked from its LZMA blocks when it has them, copied without its chunk
    // tags to the work folder: the part that new and updated files share.
    bool UnpackEntry(const PatchFileRecord& file, const std::string& unzipped, const std::string& result);

    FreeSpaceQuery m_freeSpace;
};

// The work folders of the engine, relative to the current folder.
inline constexpr const char* kPatchWorkDir = "TempUpdata\\";
inline constexpr const char* kPatchUnzipDir = "TempUpdata\\Unzip\\";
