/*
 * Supplies the shared install run with its type, its three source addresses and its work folder.
 * Init must come before a run; SetUrl can later replace source 0 while the two backup sources stay
 * as read.
 */
#include "Procedure/ProcedureGameInstall.h"

#include "Procedure/ProcedureTypes.h"
#include "Procedure/UpdateSources.h"

int ProcedureGameInstall::GetType() {
    return PROC_GAME_INSTALL;
}

void ProcedureGameInstall::Init(plat::HWND mainWindow, const char* settingsPath) {
    m_hMainWnd = mainWindow;
    SetUrl(ReadBaseUrl(kInstallSource, 0, settingsPath));
    SetBackUrl1(ReadBaseUrl(kInstallSource, 1, settingsPath));
    SetBackUrl2(ReadBaseUrl(kInstallSource, 2, settingsPath));
    m_strWorkFolder = "temp_game_install";
    // Built from the work folder, so that one has to be assigned first.
    m_strLocalVersionFile = m_strWorkFolder + "\\version";
}

void ProcedureGameInstall::SetUrl(std::string baseUrl) {
    SetSourceUrls(0, baseUrl);
}
void ProcedureGameInstall::SetBackUrl1(std::string baseUrl) {
    SetSourceUrls(1, baseUrl);
}
void ProcedureGameInstall::SetBackUrl2(std::string baseUrl) {
    SetSourceUrls(2, baseUrl);
}
