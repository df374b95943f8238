/*
 * Configures the shared repair run for the game: the constructor passes its section and path
 * texts, and Init hands over the window and the repair sources. The three setters differ only in
 * the source index they fill.
 */
#include "Procedure/ProcedureGameRepair.h"

#include "Procedure/ProcedureTypes.h"
#include "Procedure/UpdateSources.h"

ProcedureGameRepair::ProcedureGameRepair()
    : ProcedureRepair("GameVersion", "Game_", "temp_game\\", "temp_game\\game", "..\\") {}

int ProcedureGameRepair::GetType() {
    return PROC_GAME_REPAIR;
}

void ProcedureGameRepair::Init(plat::HWND mainWindow, const char* settingsPath) {
    InitRepair(mainWindow, settingsPath, kRepairSource);
}

void ProcedureGameRepair::SetUrl(std::string baseUrl) {
    SetSourceUrls(0, baseUrl);
}
void ProcedureGameRepair::SetBackUrl1(std::string baseUrl) {
    SetSourceUrls(1, baseUrl);
}
void ProcedureGameRepair::SetBackUrl2(std::string baseUrl) {
    SetSourceUrls(2, baseUrl);
}
