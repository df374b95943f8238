/*
 * Installs the full client as one straight sequence: version file, install description, packages,
 * unpacking. Each step needs what the one before left on disk or in a local, and the first step
 * that fails ends the run with its own INSTALL_ERR code. SetSourceUrls must have filled both URL
 * arrays for all three sources before Run starts, because each download is offered all three. The
 * page folder is deleted only after a successful unpack.
 */
#include "Procedure/ProcedureInstall.h"

#include <cstdio>

#include "Procedure/PackageFetch.h"
#include "Procedure/ProcedureFetch.h"
#include "Procedure/ProcedureMessages.h"
#include "Procedure/ProcedureTypes.h"
#include "Procedure/ServerNames.h"
#include "Procedure/VersionFile.h"
#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "engine/patch/KoPatchUser.h"

namespace {

// An install without packages would leave no game behind and still report success: it fails the
// size pass instead.
const PackagePass kInstallPackagePass{
    WM_PROC_INSTALL_TOTAL,    WM_PROC_INSTALL_COUNT,    WM_PROC_INSTALL_BYTES,
    WM_PROC_INSTALL_INDEX,    WM_PROC_INSTALL_TIMER,    INSTALL_ERR_PACKAGE_SIZE,
    INSTALL_ERR_PACKAGE_INFO, INSTALL_ERR_DOWN_PACKAGE, true,
};

}  // namespace

// `source` indexes arrays of three, so it must be 0 to 2. The page prefix stays open at its end:
// Run appends the version and a backslash, so version "12" gives "InstallPage_12\".
void ProcedureInstall::SetSourceUrls(int source, const std::string& baseUrl) {
    m_strVersionUrl[source] = baseUrl + "\\InstallVersion\\version";
    m_strPagePrefixUrl[source] = baseUrl + "\\InstallVersion\\InstallPage_";
}

int ProcedureInstall::Run() {
    WriteLog("Start Install Game Page!");
    CreateFileDir(m_strLocalVersionFile, true);
    if (!DownloadFromAny(*this, m_strVersionUrl, m_strLocalVersionFile)) {
        return INSTALL_ERR_DOWN_VERSION;
    }
    std::string version;
    if (!ReadVersionFile(m_strLocalVersionFile, version)) {
        return INSTALL_ERR_READ_VERSION;
    }
    // The version becomes part of the local page folder's name.
    if (!IsNamePart(version)) {
        WriteLog("FILE=%s,LINE=%d ,Install version not a name: %s", __FILE__, __LINE__, version.c_str());
        return INSTALL_ERR_READ_VERSION;
    }
    // Both messages carry the same text, as an install has no older version to report. The pointer
    // holds because the sends are synchronous and `version` outlives them.
    SendToMain(WM_PROC_NEW_VERSION, reinterpret_cast<plat::WPARAM>(version.c_str()), 0);
    SendToMain(WM_PROC_CUR_VERSION, reinterpret_cast<plat::WPARAM>(version.c_str()), 0);

    const std::string pageFolder = m_strWorkFolder + "\\InstallPage_" + version;
    // The spelling "intallinfo_" is part of the name requested from the server, so it has to stay.
    // With 15 fixed characters the buffer takes a version of up to 244 characters; snprintf cuts a
    // longer one.
    char name[260] = {};
    std::snprintf(name, sizeof(name), "intallinfo_%s.ini", version.c_str());
    const std::string description = pageFolder + "\\" + name;
    if (!CreateFileDir(description, true)) {
        return INSTALL_ERR_CREATE_DIR;
    }

    std::string pageUrls[3];
    std::string descriptionUrls[3];
    for (int source = 0; source < 3; ++source) {
        pageUrls[source] = m_strPagePrefixUrl[source] + version + "\\";
        descriptionUrls[source] = pageUrls[source] + name;
    }
    if (!DownloadFromAny(*this, descriptionUrls, description)) {
        WriteLog("FILE=%s,LINE=%d ,DownloadFile", __FILE__, __LINE__);
        return INSTALL_ERR_DOWN_INFO;
    }

    // 0 means go on; another value is already the run's result and is passed up unchanged.
    const int fetched = FetchPackages(*this, description, pageFolder, pageUrls, kInstallPackagePass);
    if (fetched != 0) {
        return fetched;
    }

    int result = 0;
    {
        // The inner block destroys the patcher before DeleteDir removes the folder it was pointed
        // at.
        KoPatchUser patcher(m_hMainWnd);
        patcher.SetInstallInfo(description, pageFolder);
        result = patcher.InstallGamePage();
    }
    WriteLog("PatchUser return: %d", result);
    if (result != KP_USER_SUCCESS) {
        WriteLog("FILE=%s,LINE=%d ,ret != KP_USER_SUCCESS", __FILE__, __LINE__);
        return INSTALL_ERR_UNPACK;
    }
    DeleteDir(pageFolder);
    return INSTALL_DONE;
}
