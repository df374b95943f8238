/*
 * Looks the game up by process name, asks through the caller's box and ends the process with exit
 * code 0, stopping at the first step that settles the result.
 */
#include "Procedure/RunningGame.h"

#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "platform/base/LastError.h"

bool CloseRunningGame(plat::HWND owner, AskUserFunction askUser) {
    std::unique_ptr<ProcessHandle> game = OpenProcessByName("Velmora.exe");
    if (game == nullptr) {
        return true;
    }
    // Only answer 1 counts as consent; with any other value the game keeps running.
    if (askUser == nullptr || askUser(L"Client is running!\r\nClose client?", L"Attention", owner) != 1) {
        return false;
    }
    if (!game->Terminate(0)) {
        WriteLog("FILE=%s,LINE=%d ,TerminateProcess Error,  errorcode =%d  ", __FILE__, __LINE__,
                 static_cast<int>(plat::GetLastError()));
        return false;
    }
    return true;
}
