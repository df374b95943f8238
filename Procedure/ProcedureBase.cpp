/*
 * Connects a run to its surroundings: messages are dropped while no main window is set, and
 * downloads go to the attached manager, marked with the derived class's type.
 */
#include "Procedure/ProcedureBase.h"

#include "Procedure/ProcedureManager.h"
#include "platform/ui/Window.h"

void ProcedureBase::SendToMain(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (m_hMainWnd != nullptr) {
        plat::SendMessage(m_hMainWnd, message, wParam, lParam);
    }
}

bool ProcedureBase::Download(const std::string& url, const std::string& localPath, int64_t maxBytes) {
    if (m_pManager == nullptr) {
        return false;
    }
    return m_pManager->DownloadFile(url.c_str(), localPath.c_str(), GetType(), maxBytes);
}
