/*
 * Binds the shared repair run to the launcher's own folder: the constructor hands over the server
 * and work folder names and the root, Init adds the launcher sources, and the three URL setters
 * differ only in the slot they fill.
 */
#include "Procedure/ProcedureSelfPatch.h"

#include "Procedure/ProcedureTypes.h"
#include "Procedure/UpdateSources.h"

ProcedureSelfPatch::ProcedureSelfPatch()
    : ProcedureRepair("LauncherVersion", "Launcher_", "temp_launcher\\", "temp_launcher\\launcher", ".\\") {}

int ProcedureSelfPatch::GetType() {
    return PROC_SELF_PATCH;
}

void ProcedureSelfPatch::Init(plat::HWND mainWindow, const char* settingsPath) {
    InitRepair(mainWindow, settingsPath, kLauncherSource);
}

void ProcedureSelfPatch::SetUrl(std::string baseUrl) {
    SetSourceUrls(0, baseUrl);
}
void ProcedureSelfPatch::SetBackUrl1(std::string baseUrl) {
    SetSourceUrls(1, baseUrl);
}
void ProcedureSelfPatch::SetBackUrl2(std::string baseUrl) {
    SetSourceUrls(2, baseUrl);
}
