/*
 * Lays out the box from fixed dialog units, centres it over its owner when it opens, and paints a
 * plain face with the program icon.
 */
#include "uninstall/CAboutDlg.h"

#include "platform/ui/Icons.h"
#include "uninstall/UninstallLook.h"

using namespace plat;

namespace {
// Dialog units of the template to pixels, for its standard font.
Rect Units(int x, int y, int width, int height) {
    // Converts the edges rather than the sizes, multiplying before the integer division. Units(42,
    // 14, 114, 8) gives left 63, top 22, right 234 and bottom 35.
    return Rect{x * 3 / 2, y * 13 / 8, (x + width) * 3 / 2, (y + height) * 13 / 8};
}
}  // namespace

DialogTemplate CAboutDlg::Template() {
    DialogTemplate dialog;
    dialog.className = "CAboutDlg";
    dialog.title = L"关于 WQUninstall";
    dialog.rect = Units(0, 0, 170, 62);
    dialog.style = WS_POPUP | WS_VISIBLE;
    dialog.controls = {
        {kStaticClass, L"WQUninstall，1.0 版", 0xFFFF, Units(42, 14, 114, 8), WS_CHILD | WS_VISIBLE},
        {kStaticClass, L"Copyright (C) 2024", 0xFFFF, Units(42, 26, 114, 8), WS_CHILD | WS_VISIBLE},
        {kButtonClass, L"确定", IDOK, Units(113, 41, 50, 14), WS_CHILD | WS_VISIBLE | WS_GROUP},
    };
    return dialog;
}

bool CAboutDlg::OnInitDialog() {
    SkinnedDialog::OnInitDialog();
    // Over its owner, where the user clicked the menu item.
    const HWND owner = GetOwner();
    if (owner != nullptr && IsWindow(owner)) {
        CentreIn(GetWindowRect(owner));
    }
    return true;
}

void CAboutDlg::Paint(DC& dc) {
    dc.FillRect(GetClientRect(m_hWnd), GetSysColor(COLOR_BTNFACE));
    const Rect place = Units(14, 14, 21, 20);
    // The converted place is 31 wide and 33 high; the width serves for both sides so the icon
    // stays square. Without an icon only the face is painted.
    const Image emblem = IconImage(LoadIcon(kProgramIconId), place.Width());
    if (!emblem.IsNull()) {
        dc.StretchBlt(place.left, place.top, place.Width(), place.Width(), emblem, 0, 0, emblem.Width(),
                      emblem.Height(), SRCCOPY);
    }
}
