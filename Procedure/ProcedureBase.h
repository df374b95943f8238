#pragma once
// ProcedureBase: one of the launcher's long-running jobs (self patch, game repair, game patch,
// game install). The procedure manager owns one object of each kind, initialises it once from
// "launcher.ini" on the window thread, sets its primary base URL before each start (only while no
// worker runs) and calls Run on its worker thread. Run reports to the main window with sent
// messages and returns the procedure's integer result.
#include <string>

#include "Procedure/AskUser.h"
#include "Procedure/DownloadLimit.h"
#include "platform/ui/Messages.h"

class ProcedureManager;

class ProcedureBase {
public:
    ProcedureBase() = default;
    virtual ~ProcedureBase() = default;
    ProcedureBase(const ProcedureBase&) = delete;
    ProcedureBase& operator=(const ProcedureBase&) = delete;

    virtual int GetType() = 0;
    // Stores the main window and reads the section's three base URLs from the settings file.
    virtual void Init(plat::HWND mainWindow, const char* settingsPath) = 0;
    virtual int Run() = 0;
    virtual void SetUrl(std::string baseUrl) = 0;

    // The manager whose download operation the run uses; set by the manager that owns it.
    void AttachManager(ProcedureManager* manager) { m_pManager = manager; }
    // The program's message box, for the questions a run asks; set by the manager with the main
    // window.
    void SetAskUser(AskUserFunction askUser) { m_askUser = askUser; }

    // ProcedureManager::DownloadFile with this procedure's type as the user value; false when no
    // manager is attached. Worker thread.
    bool Download(const std::string& url, const std::string& localPath,
                  int64_t maxBytes = kUnknownSizeDownloadLimit);
    // Sends to the main window when it is set; the answer is not used. Worker thread.
    void SendToMain(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

protected:
    plat::HWND m_hMainWnd = nullptr;
    ProcedureManager* m_pManager = nullptr;
    AskUserFunction m_askUser = nullptr;
};
