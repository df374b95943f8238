// Uninstall.exe: removes the installation that the uninstall entry names.
#include "platform/base/Process.h"
#include "uninstall/CWQUninstallApp.h"

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    CWQUninstallApp app;
    app.InitInstance();
    return 0;
}
