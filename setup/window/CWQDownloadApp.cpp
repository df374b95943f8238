/*
 * Starts the display host, then runs the install window until it closes.
 */
#include "setup/window/CWQDownloadApp.h"

#include "platform/ui/DisplayHost.h"
#include "setup/window/CWQDownloadDlg.h"

bool CWQDownloadApp::InitInstance() {
    plat::StartDisplayHost();
    CWQDownloadDlg dialog;
    dialog.DoModal();
    return false;
}
