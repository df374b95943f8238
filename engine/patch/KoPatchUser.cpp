/*
 * Applies one patch step to the game folder. UpdatePatchFile drives it: the description and
 * packages are checked, the packages unzipped, each new or changed file decoded and compared with
 * its checksum, and only then are files placed or deleted. CheckPatchFile fills m_vecPackages,
 * which the later phases walk in the same order, and the two work folders carry the files from
 * phase to phase. SetPatchInfo must be called and the game folder set before the run. Progress
 * goes to the owner window through blocking sends, and the first failing phase ends the run with
 * its code.
 */
#include "engine/patch/KoPatchUser.h"

#include <map>

#include "engine/core/CryptFile.h"
#include "engine/core/FileHelpers.h"
#include "engine/core/KoChecksum_MD5.h"
#include "engine/core/Log.h"
#include "engine/core/VersionRepairInfo.h"
#include "engine/patch/ContainedPath.h"
#include "engine/patch/KoPatcher_xdelta.h"
#include "engine/patch/PatchMessages.h"
#include "engine/patch/PlaceFile.h"
#include "engine/patch/UnComPress.h"
#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kSource = "KoPatchUser";

// The message carries a bare pointer into `text`, so the string must outlive the handling of it;
// that holds because Notify sends and does not post.
plat::LPARAM TextParam(const std::string& text) {
    return reinterpret_cast<plat::LPARAM>(text.c_str());
}

bool MakeMd5(const std::string& path, std::string& hex) {
    hex.clear();
    return KoChecksum_MD5::GetInstance()->MakeFileHex(path, &hex);
}

// The work file that a file line puts into the game folder; empty for lines that place nothing.
std::string PlacementSource(const PatchFileRecord& file) {
    // AnalysisFileNew leaves the finished file in the work folder, while AnalysisFileUpdate writes
    // it back over the unzipped entry, hence the two folders. A change of either output place must
    // be made here too.
    if (file.op == PATCH_FILE_NEW) {
        return std::string(kPatchWorkDir) + file.path;
    }
    if (file.op == PATCH_FILE_UPDATE) {
        return std::string(kPatchUnzipDir) + file.path;
    }
    return {};
}

bool IsReadOnly(const std::string& path) {
    uint32_t attributes = plat::GetFileAttributes(path);
    return attributes != plat::kInvalidFileAttributes && (attributes & plat::kAttributeReadOnly) != 0;
}

}  // namespace

KoPatchUser::KoPatchUser(plat::HWND owner) : m_hOwner(owner), m_freeSpace(plat::GetFreeDiskSpace) {}

KoPatchUser::~KoPatchUser() = default;

void KoPatchUser::SetFreeSpaceQuery(FreeSpaceQuery query) {
    m_freeSpace = query ? std::move(query) : FreeSpaceQuery(plat::GetFreeDiskSpace);
}

void KoPatchUser::SetPatchInfo(std::string patchInfoFile, std::string patchDir) {
    m_strPatchInfoFile = std::move(patchInfoFile);
    m_strPatchDir = std::move(patchDir);
}

void KoPatchUser::SetInstallInfo(std::string installInfoFile, std::string packageDir) {
    m_strInstallInfoFile = std::move(installInfoFile);
    m_strPackageDir = std::move(packageDir);
}

plat::LRESULT KoPatchUser::Notify(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    return m_hOwner == nullptr ? 0 : plat::SendMessage(m_hOwner, message, wParam, lParam);
}

// The phases only return their codes; UpdatePatchFile makes the call to this, so a failed run
// sends one failure message, with the code in lParam.
int KoPatchUser::Fail(int result) {
    Notify(WM_PATCH_UPDATE_FAILED, 0, result);
    return result;
}

// Leaves both versions and m_vecPackages filled for the later phases. The tests go from cheap to
// costly: description and versions first, then the paths, and the checksums over whole packages
// last.
int KoPatchUser::CheckPatchFile() {
    if (m_strPatchInfoFile.empty() || m_strPatchDir.empty()) {
        WriteLog("FILE=%s,LINE=%d ,patchFileDir=%s,patchInfoFile =%s not found", kSource, __LINE__,
                 m_strPatchDir.c_str(), m_strPatchInfoFile.c_str());
        return KP_USER_FILE_ERROR;
    }
    std::string patchInfo = m_strPatchDir + "\\" + m_strPatchInfoFile;
    if (!FileExist(patchInfo)) {
        WriteLog("FILE=%s,LINE=%d ,patchFile=%s not found", kSource, __LINE__, patchInfo.c_str());
        return KP_USER_FILE_ERROR;
    }
    // The description is read from a temporary copy, so the reader does not work on the file in
    // the patch folder. The copy goes before `read` is judged, which covers both outcomes.
    std::string copy = GetUnCyptTempPath();
    CopyFileForce(patchInfo, copy);
    KoPatchInfo info;
    int read = info.InputPatchInfoFile(copy);
    plat::DeleteFile(copy);
    if (read != 0) {
        WriteLog("FILE=%s,LINE=%d ,InputPatchInfoFile error ,patchFile=%s", kSource, __LINE__, copy.c_str());
        return KP_USER_INFO_ERROR;
    }
    m_strVersionOld = info.m_versionOld;

    std::string gameInfo = m_strGameDir + "\\" + "GameInfo.ini";
    if (!FileExist(gameInfo)) {
        WriteLog("FILE=%s,LINE=%d ,Cant Find GameInfo.ini,PathofGameInfo=%s", kSource, __LINE__,
                 gameInfo.c_str());
        return KP_USER_NO_GAMEINFO;
    }
    KoVersionRepairInfo game;
    if (!game.InputVerRepairInfoFile(gameInfo)) {
        return KP_USER_ANALYSIS_ERROR;
    }
    // The versions are compared as text for equality, not order: a patch from 1.2 is refused by a
    // game at 1.3 just as by one at 1.1.
    if (game.m_strVersion != m_strVersionOld) {
        WriteLog("FILE=%s,LINE=%d ,GameVersion not mate,GameVersion=%s,updateVersion=%s", kSource, __LINE__,
                 m_strVersionOld.c_str(), game.m_strVersion.c_str());
        return KP_USER_VERSION_MISMATCH;
    }
    m_strVersionNew = info.m_versionNew;
    m_vecPackages = info.GetPackages();

    // The names and paths pass in a loop of their own before any of them is joined to a folder, so
    // one bad line in the last package stops the run before the first package is opened.
    for (const PatchPackageRecord& package : m_vecPackages) {
        if (!IsContainedPath(package.name)) {
            WriteLog("FILE=%s,LINE=%d ,UpdatePackge name leaves its folder,Package=%s", kSource, __LINE__,
                     package.name.c_str());
            return KP_USER_FILE_ERROR;
        }
        for (const PatchFileRecord& file : package.files) {
            // Lines of other ops (absent lines among them) touch no file.
            const bool touchesFile =
                file.op == PATCH_FILE_NEW || file.op == PATCH_FILE_UPDATE || file.op == PATCH_FILE_DELETE;
            if (touchesFile && !IsContainedPath(file.path)) {
                WriteLog("FILE=%s,LINE=%d ,Analysis Error, path leaves the game folder  Path =%s", kSource,
                         __LINE__, file.path.c_str());
                return KP_USER_ANALYSIS_ERROR;
            }
        }
    }
    for (const PatchPackageRecord& package : m_vecPackages) {
        std::string packagePath = m_strPatchDir + "\\" + package.name;
        if (!FileExist(packagePath)) {
            WriteLog("FILE=%s,LINE=%d ,UpdatePackge cant find,Package=%s", kSource, __LINE__,
                     packagePath.c_str());
            return KP_USER_FILE_ERROR;
        }
        std::string md5;
        if (!MakeMd5(packagePath, md5)) {
            WriteLog("FILE=%s,LINE=%d ,UpdatePackge MD5 Make error,Package=%s", kSource, __LINE__,
                     packagePath.c_str());
            return KP_USER_MD5_MAKE_ERROR;
        }
        // Compared as text, letter case included: the description must write the digits the way
        // MakeFileHex does.
        if (md5 != package.md5) {
            WriteLog("FILE=%s,LINE=%d ,Package Md5 not mate loaclMD5=%s,updateMd5=%s", kSource, __LINE__,
                     md5.c_str(), package.md5.c_str());
            return KP_USER_MD5_MISMATCH;
        }
    }
    return KP_USER_SUCCESS;
}

// Lines of other ops count in m_nFileCount only, because AnalyseFiles and CopyFiles step over
// every line and their last step must equal the total. Two new files, one delete and one absent
// line give 4, 2, 0 and 1.
void KoPatchUser::CountFiles() {
    m_nFileCount = m_nNewCount = m_nUpdateCount = m_nDeleteCount = 0;
    for (const PatchPackageRecord& package : m_vecPackages) {
        for (const PatchFileRecord& file : package.files) {
            ++m_nFileCount;
            m_nNewCount += file.op == PATCH_FILE_NEW;
            m_nUpdateCount += file.op == PATCH_FILE_UPDATE;
            m_nDeleteCount += file.op == PATCH_FILE_DELETE;
        }
    }
}

int KoPatchUser::UpdatePatchFile() {
    WriteLog("Start UpdatePatchFile");
    Notify(WM_PATCH_UPDATE_START, 0, 0);
    // Leftovers of a broken-off run must not mix with this step, so the folder is emptied by
    // deletion. Making it first gives DeleteDir something to delete on a first run too.
    if (!CreateFileDir(kPatchWorkDir, false)) {
        WriteLog("FILE=%s,LINE=%d ,Create File Dir Error ,FileDir=%s open error   ", kSource, __LINE__,
                 kPatchWorkDir);
        return Fail(KP_USER_FILE_ERROR);
    }
    if (!DeleteDir(kPatchWorkDir)) {
        WriteLog("FILE=%s,LINE=%d ,Delete Dir ,Dir=%s open error   ", kSource, __LINE__, kPatchWorkDir);
        return Fail(KP_USER_FILE_ERROR);
    }
    int result = CheckPatchFile();
    if (result == KP_USER_SUCCESS) {
        CountFiles();
        result = UnzipPackages();
    }
    if (result == KP_USER_SUCCESS) {
        result = AnalyseFiles();
    }
    // The first phase that places or deletes game files. The new and update lines have been
    // decoded and compared by now, so a damaged package ends the run before any game file is
    // replaced.
    if (result == KP_USER_SUCCESS) {
        result = CopyFiles();
    }
    if (result != KP_USER_SUCCESS) {
        // What was unzipped and decoded for the step can be large: it goes with the failed step
        // (the step's packages stay for the next try).
        DeleteDir(kPatchWorkDir);
        return Fail(result);
    }
    Notify(WM_PATCH_CLEANUP, 1, 0);
    DeleteDir(kPatchWorkDir);
    Notify(WM_PATCH_UPDATE_DONE, 0, 0);
    WriteLog("FILE=%s,LINE=%d ,KP_USER_SUCCESS ", kSource, __LINE__);
    // The packages go only after full success. CheckPatchFile has refused an empty m_strPatchDir,
    // so DeleteDir gets a named folder here.
    DeleteDir(m_strPatchDir);
    return KP_USER_SUCCESS;
}

int KoPatchUser::UnzipPackages() {
    WriteLog("Start Unzip");
    int packageCount = static_cast<int>(m_vecPackages.size());
    // The first total spans this phase and the next, as AnalyseFiles sends none of its own: 2
    // packages with 30 lines give 32. The window receives a pointer to this local, valid only
    // until the function returns.
    PatchPhaseCounts totals = {m_nFileCount + packageCount, m_nNewCount, m_nUpdateCount, m_nDeleteCount};
    Notify(WM_PATCH_PHASE_TOTALS, 0, reinterpret_cast<plat::LPARAM>(&totals));
    Notify(WM_PATCH_UNZIP, 0, 0);
    Notify(WM_PATCH_UNZIP, 0, packageCount);
    int step = 0;
    for (const PatchPackageRecord& package : m_vecPackages) {
        ++step;
        Notify(WM_PATCH_FILE_NAME, 0, TextParam(package.name));
        Notify(WM_PATCH_STEP, 0, step);
        Notify(WM_PATCH_UNZIP, step, packageCount);
        std::string packagePath = m_strPatchDir + "\\" + package.name;
        if (!FileExist(packagePath)) {
            WriteLog("FILE=%s,LINE=%d ,Unzip Error Packahe not find  Package =%s", kSource, __LINE__,
                     packagePath.c_str());
            return KP_USER_FILE_ERROR;
        }
        if (!CreateFileDir(kPatchUnzipDir, false)) {
            WriteLog("FILE=%s,LINE=%d ,Unzip Error, CreateFileDir Error  Path =%s", kSource, __LINE__,
                     kPatchUnzipDir);
            return KP_USER_FILE_ERROR;
        }
        // The packages all unpack into one folder, so later phases find an entry by its path
        // alone, whichever package brought it.
        if (!UnComPress(packagePath, kPatchUnzipDir)) {
            WriteLog("FILE=%s,LINE=%d ,Unzip Error, UnComPress Error  Path =%s", kSource, __LINE__,
                     packagePath.c_str());
            return KP_USER_UNZIP_ERROR;
        }
    }
    return KP_USER_SUCCESS;
}

int KoPatchUser::AnalyseFiles() {
    WriteLog("Start Update");
    Notify(WM_PATCH_ANALYSE_START, 0, 0);
    Notify(WM_PATCH_ANALYSE_PROGRESS, m_vecPackages.size(), m_nFileCount);
    int step = 0;
    for (const PatchPackageRecord& package : m_vecPackages) {
        for (const PatchFileRecord& file : package.files) {
            ++step;
            Notify(WM_PATCH_FILE_NAME, 0, TextParam(file.path));
            Notify(WM_PATCH_STEP, 0, step);
            Notify(WM_PATCH_ANALYSE_PROGRESS, step, m_nFileCount);
            // Delete lines and lines of other ops have nothing to decode: they count as a step and
            // pass.
            bool analysed = true;
            if (file.op == PATCH_FILE_NEW) {
                analysed = AnalysisFileNew(file);
            } else if (file.op == PATCH_FILE_UPDATE) {
                analysed = AnalysisFileUpdate(file);
            }
            if (!analysed) {
                return KP_USER_ANALYSIS_ERROR;
            }
        }
    }
    return KP_USER_SUCCESS;
}

int KoPatchUser::CopyFiles() {
    WriteLog("Start CopyFile");
    PatchPhaseCounts totals = {m_nFileCount, 0, 0, 0};
    Notify(WM_PATCH_PHASE_TOTALS, 0, reinterpret_cast<plat::LPARAM>(&totals));
    Notify(WM_PATCH_COPY_START, 0, 0);
    Notify(WM_PATCH_COPY_PROGRESS, 0, m_nFileCount);
    // Two lines may name one path: every source stays until its last placement of the step.
    std::map<std::string, int> placementsLeft;
    for (const PatchPackageRecord& package : m_vecPackages) {
        for (const PatchFileRecord& file : package.files) {
            // Keyed by source, so a new and an update line for one path count apart. Two update
            // lines for `a.dll` give 2: the first placement lowers it to 1 and keeps the source,
            // the second reaches 0 and lets it go. Lines without a source share the empty key;
            // CopyOneFile returns before it uses keepSource for them.
            ++placementsLeft[PlacementSource(file)];
        }
    }
    int step = 0;
    for (const PatchPackageRecord& package : m_vecPackages) {
        for (const PatchFileRecord& file : package.files) {
            ++step;
            Notify(WM_PATCH_FILE_NAME, 0, TextParam(file.path));
            Notify(WM_PATCH_STEP, 0, step);
            Notify(WM_PATCH_COPY_PROGRESS, step, m_nFileCount);
            const bool keepSource = --placementsLeft[PlacementSource(file)] > 0;
            int result = CopyOneFile(file, keepSource);
            if (result != KP_USER_SUCCESS) {
                return result;
            }
        }
    }
    return KP_USER_SUCCESS;
}

int KoPatchUser::CopyOneFile(const PatchFileRecord& file, bool keepSource) {
    std::string target = m_strGameDir + "\\" + file.path;
    if (file.op == PATCH_FILE_DELETE) {
        if (!plat::DeleteFile(target)) {
            WriteLog("FILE=%s,LINE=%d ,Analysis Error,DeleteFile error  Path =%s", kSource, __LINE__,
                     target.c_str());
            return KP_USER_FILE_ERROR;
        }
        return KP_USER_SUCCESS;
    }
    // Must come before CreateFileDir: CheckPatchFile does not test the paths of other ops, so they
    // may not reach the disk.
    if (file.op != PATCH_FILE_NEW && file.op != PATCH_FILE_UPDATE) {
        return KP_USER_SUCCESS;
    }
    if (!CreateFileDir(target, true)) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error,CreateFileDir error  Path =%s", kSource, __LINE__,
                 target.c_str());
        return KP_USER_FILE_ERROR;
    }
    const std::string source = PlacementSource(file);
    if (file.op == PATCH_FILE_NEW) {
        // A new file replaces whatever stands there, a read-only file included.
        if (IsReadOnly(target)) {
            plat::SetFileAttributes(target, plat::kAttributeNormal);
        }
    } else {
        // An updated file must exist and be replaceable, as deleting it would require.
        if (!FileExist(target) || plat::IsDirectory(target) || IsReadOnly(target) ||
            plat::IsProgramFileRunning(target)) {
            WriteLog("FILE=%s,LINE=%d ,Analysis Error,DeleteFile error  Path =%s", kSource, __LINE__,
                     target.c_str());
            return KP_USER_FILE_ERROR;
        }
    }
    if (!PlaceFile(source, target, keepSource)) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error,MoveFile error  Path =%s", kSource, __LINE__,
                 source.c_str());
        return KP_USER_MOVE_ERROR;
    }
    return KP_USER_SUCCESS;
}

// The decoder is picked by CheckIsLzma on the entry itself, not by the file line, so LZMA and
// other entries may mix in one package.
bool KoPatchUser::UnpackEntry(const PatchFileRecord& file, const std::string& unzipped,
                              const std::string& result) {
    if (!FileExist(unzipped)) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error, FileExist error  Path =%s", kSource, __LINE__,
                 unzipped.c_str());
        return false;
    }
    if (CheckIsLzma(unzipped)) {
        // DoUnLzma takes the relative path and DoAnalysisFile the full one; both are strings, so
        // the compiler would not notice a swap.
        if (!DoUnLzma(file.path, result)) {
            WriteLog("FILE=%s,LINE=%d ,Analysis Error, DoUnLzma error  Path =%s", kSource, __LINE__,
                     file.path.c_str());
            return false;
        }
    } else if (!DoAnalysisFile(unzipped, result)) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error, DoAnalysisFile error  Path =%s", kSource, __LINE__,
                 unzipped.c_str());
        return false;
    }
    return true;
}

bool KoPatchUser::AnalysisFileNew(const PatchFileRecord& file) {
    WriteLog("Start AnalysisFileNew");
    std::string unzipped = std::string(kPatchUnzipDir) + file.path;
    std::string result = std::string(kPatchWorkDir) + file.path;
    if (!UnpackEntry(file, unzipped, result)) {
        return false;
    }
    std::string md5;
    if (!MakeMd5(result, md5)) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error, KCT_MD5 error  Path =%s", kSource, __LINE__,
                 result.c_str());
        return false;
    }
    // The checksum describes the decoded file, so it covers unzipping and decoding in one test.
    if (md5 != file.m_md5Check) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error, mate md5 error ", kSource, __LINE__);
        return false;
    }
    return true;
}

// The unzipped path serves twice: first as the packed input, then as the place of the finished
// file. For `a.dll` the entry is decoded into the work folder, then applied to the installed file
// as a diff, or moved as it is, to give the new `a.dll` in the unzip folder. CopyFiles replaces
// the installed file later.
bool KoPatchUser::AnalysisFileUpdate(const PatchFileRecord& file) {
    WriteLog("Start AnalysisFileUpdate");
    std::string unzipped = std::string(kPatchUnzipDir) + file.path;
    std::string result = std::string(kPatchWorkDir) + file.path;
    std::string installed = m_strGameDir + "\\" + file.path;
    CreateFileDir(unzipped, true);
    if (!UnpackEntry(file, unzipped, result)) {
        return false;
    }
    std::string md5;
    // With the flag the decoded entry is a diff; without it the entry is the whole new file, and
    // the installed one is not looked at.
    if (m_bUserXdel) {
        WriteLog("start m_bUserXdel");
        if (!MakeMd5(installed, md5)) {
            WriteLog("FILE=%s,LINE=%d ,Analysis Error, KCT_MD5 error  Path =%s", kSource, __LINE__,
                     result.c_str());
            return false;
        }
        // A diff fits only the exact file it was made from, so the installed file must match the
        // old checksum before it is applied.
        if (md5 != file.md5Old) {
            WriteLog("FILE=%s,LINE=%d ,Analysis Error, mate md5 error file=%s", kSource, __LINE__,
                     file.path.c_str());
            return false;
        }
        // The arguments are old file, diff and output. The output may overwrite the entry because
        // UnpackEntry has already decoded it into `result`.
        if (KoPatcher_xdelta::Instance()->ApplyPatch(installed, result, unzipped) != 0) {
            WriteLog("FILE=%s,LINE=%d ,KPT_XDELTA Error, mate md5 error SrcDir =%s,DifDir =%s,DstDir =%s",
                     kSource, __LINE__, installed.c_str(), result.c_str(), unzipped.c_str());
            return false;
        }
    } else if (!plat::MoveFile(result, unzipped, true) && !CopyFileForce(result, unzipped)) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error, MoveFile error  Path =%s", kSource, __LINE__,
                 result.c_str());
        return false;
    }
    if (!MakeMd5(unzipped, md5)) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error, KCT_MD5 error  Path =%s", kSource, __LINE__,
                 result.c_str());
        return false;
    }
    if (md5 != file.m_md5Check) {
        WriteLog(
            "FILE=%s,LINE=%d ,Analysis Error, mate md5 errorPath =%s strmD5 "
            "=%s,itPatchFileInfoVec->m_md5Check =%s",
            kSource, __LINE__, file.path.c_str(), md5.c_str(), file.m_md5Check.c_str());
        return false;
    }
    return true;
}
