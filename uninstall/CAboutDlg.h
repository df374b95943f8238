#pragma once
// The plain About box that the uninstaller's system menu opens: the program's emblem, its name
// and version, and an OK button. Runs modally on the main window's thread.
#include "skin/SkinnedDialog.h"

class CAboutDlg : public SkinnedDialog {
public:
    // DoModal: IDOK (or IDCANCEL from Escape or a close), -1 when the box could not be made.
    explicit CAboutDlg(plat::HWND owner) : SkinnedDialog(Skin{}, owner) {}
    // The box's template, in pixels of its layout units (x × 1.5, y × 1.625).
    static plat::DialogTemplate Template();

protected:
    plat::DialogTemplate GetTemplate() const override { return Template(); }
    bool OnInitDialog() override;
    void Paint(plat::DC& dc) override;
};
