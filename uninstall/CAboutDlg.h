#pragma once
// The plain About box that the uninstaller's system menu opens: the program's emblem, its name
// and version, and an OK button. Runs modally on the main window's thread.
#include "platform/ui/Dialog.h"

class CAboutDlg {
public:
    explicit CAboutDlg(plat::HWND owner) : m_owner(owner) {}
    // IDOK (or IDCANCEL from Escape or a close), -1 when the box could not be made.
    intptr_t DoModal();
    // The box's template, in pixels of its layout units (x × 1.5, y × 1.625).
    static plat::DialogTemplate Template();

private:
    static plat::LRESULT Dispatch(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                                  plat::LPARAM lParam);

    plat::HWND m_owner;
};
