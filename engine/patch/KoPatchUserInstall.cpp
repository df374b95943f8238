// KoPatchUser's full install: every package of the install description unzipped into the game root.
#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "engine/patch/ContainedPath.h"
#include "engine/patch/KoPatchUser.h"
#include "engine/patch/PatchMessages.h"
#include "engine/patch/PlaceFile.h"
#include "engine/patch/UnComPress.h"
#include "platform/base/Files.h"

namespace {

constexpr const char* kSource = "KoPatchUser";
constexpr const char* kGameRoot = "..\\";
constexpr const char* kListName = "GameInfo.ini";

// The result borrows the string's buffer, so it is good only while that string lives unchanged.
// The calls below rely on the owner handling each message before Notify returns.
plat::LPARAM TextParam(const std::string& text) {
    return reinterpret_cast<plat::LPARAM>(text.c_str());
}

}  // namespace

// Works in three passes: read the list, check every name, then unzip the packages in list order.
// Each early return reports its error to the owner first and leaves the package folder in place;
// only a completed install deletes it.
int KoPatchUser::InstallGamePage() {
    WriteLog("Start Install Game Page");
    Notify(WM_PATCH_INSTALL_START, 0, 0);
    KoPatchInfo info;
    if (info.InputPackageList(m_strInstallInfoFile) != 0) {
        Notify(WM_PATCH_INSTALL_MISSING, 0, KP_USER_FILE_ERROR);
        WriteLog("FILE=%s,LINE=%d ,InputPackageList error  installInfoFile =%s", kSource, __LINE__,
                 m_strInstallInfoFile.c_str());
        return KP_USER_FILE_ERROR;
    }
    m_vecPackages = info.GetPackages();
    int packageCount = static_cast<int>(m_vecPackages.size());
    // A full install has no updates or deletions, so each package counts as one new file: three
    // packages give totals of {3, 3, 0, 0}.
    m_nFileCount = m_nNewCount = packageCount;
    m_nUpdateCount = m_nDeleteCount = 0;
    WriteLog("Start Unzip");
    PatchPhaseCounts totals = {packageCount, packageCount, 0, 0};
    // The address of a local is sent, so the owner must copy the counts while it handles the
    // message.
    Notify(WM_PATCH_INSTALL_TOTALS, 0, reinterpret_cast<plat::LPARAM>(&totals));
    Notify(WM_PATCH_INSTALL_UNZIP, 0, 0);
    Notify(WM_PATCH_INSTALL_PROGRESS, 0, packageCount);
    // A loop of its own, ahead of the unzipping: a bad name in the third package stops the install
    // before the first one has written anything.
    for (const PatchPackageRecord& package : m_vecPackages) {
        if (!IsContainedPath(package.name)) {
            Notify(WM_PATCH_INSTALL_MISSING, 0, KP_USER_FILE_ERROR);
            WriteLog("FILE=%s,LINE=%d ,Unzip Error Packahe name leaves its folder  Package =%s", kSource,
                     __LINE__, package.name.c_str());
            return KP_USER_FILE_ERROR;
        }
    }
    // The version list says the game is installed: it is unpacked aside and put in place only
    // after every other entry, so an interrupted install never looks complete.
    const std::string heldList = m_strPackageDir + "\\" + kListName + ".unpacked";
    // A list left by an interrupted run would otherwise pass the FileExist test after the loop and
    // be put in place, even if no package of this run held one.
    plat::DeleteFile(heldList);
    int index = 0;
    for (const PatchPackageRecord& package : m_vecPackages) {
        ++index;
        Notify(WM_PATCH_INSTALL_PACKAGE, 0, TextParam(package.name));
        Notify(WM_PATCH_INSTALL_STEP, 0, index);
        // Sent before the package is unpacked and counted from 1, so with three packages the owner
        // sees 3 of 3 while the last is still being unzipped.
        Notify(WM_PATCH_INSTALL_PROGRESS, index, packageCount);
        std::string packagePath = m_strPackageDir + "\\" + package.name;
        if (!FileExist(packagePath)) {
            Notify(WM_PATCH_INSTALL_MISSING, 0, KP_USER_FILE_ERROR);
            WriteLog("FILE=%s,LINE=%d ,Unzip Error Packahe not find  Package =%s", kSource, __LINE__,
                     packagePath.c_str());
            return KP_USER_FILE_ERROR;
        }
        if (!UnComPress(packagePath, kGameRoot, kListName, heldList)) {
            Notify(WM_PATCH_INSTALL_FAILED, 0, KP_USER_UNZIP_ERROR);
            WriteLog("FILE=%s,LINE=%d ,Unzip Error, UnComPress Error  Path =%s", kSource, __LINE__,
                     packagePath.c_str());
            return KP_USER_UNZIP_ERROR;
        }
    }
    // Packages without a list are no error: nothing was held back, and the install still succeeds.
    if (FileExist(heldList) && !PlaceFile(heldList, std::string(kGameRoot) + kListName, false)) {
        Notify(WM_PATCH_INSTALL_FAILED, 0, KP_USER_UNZIP_ERROR);
        WriteLog("FILE=%s,LINE=%d ,Unzip Error, list not put in place  Path =%s", kSource, __LINE__,
                 heldList.c_str());
        return KP_USER_UNZIP_ERROR;
    }
    Notify(WM_PATCH_INSTALL_DONE, 0, 0);
    WriteLog("FILE=%s,LINE=%d ,KP_USER_SUCCESS ", kSource, __LINE__);
    // Has to follow PlaceFile, because the held list lies in this folder. The result is not
    // checked, so leftover packages do not fail the install.
    DeleteDir(m_strPackageDir);
    return KP_USER_SUCCESS;
}
