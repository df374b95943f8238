#include "uninstall/CWQUninstallApp.h"

#include <cstdlib>

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/ui/DisplayHost.h"
#include "uninstall/CWQUninstallDlg.h"
#include "uninstall/TemporaryCopy.h"
#include "uninstall/UninstallKey.h"

bool CWQUninstallApp::InitInstance() {
    SetUninstallKeyName(UNINSTALL_GUID);
    if (!IsWindowProcessCommandLine(plat::GetCommandLine())) {
        RelaunchFromTemporaryCopy(plat::GetModulePath);
        return false;
    }
    plat::StartDisplayHost();
    CWQUninstallDlg dialog;
    dialog.DoModal();
    if (dialog.IsWorkerRunning()) {
        // The window closed during a removal: the removal stops with the process, here and now.
        std::_Exit(0);
    }
    plat::StopDisplayHost();
    return false;
}
