// Uninstall.exe: removes the installation that the uninstall entry names.
#include "platform/base/Process.h"
#include "platform/ui/DisplayHost.h"
#include "uninstall/CWQUninstallApp.h"

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    if (!plat::RequireDisplay())
        return plat::kNoDisplayExitCode;
    CWQUninstallApp app;
    app.InitInstance();
    return 0;
}
