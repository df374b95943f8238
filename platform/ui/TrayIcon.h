#pragma once
// Notification-area icons, as Shell_NotifyIcon keeps them: an icon belongs to an owner window and
// an id; mouse actions on it are posted to the owner as the callback message (wParam the id,
// lParam the mouse message: WM_LBUTTONDOWN, WM_RBUTTONDOWN, ...). The display host shows the icon
// where the desktop has a notification area; tests deliver the clicks with ClickTrayIcon.
// Thread-safe. An icon goes with its owner window's destruction only by DeleteTrayIcon.
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace plat {

struct TrayIconData {
    HWND owner = nullptr;
    uint32_t id = 0;
    UINT callbackMessage = 0;
    Image icon;
    std::wstring tip;
};

// False when the owner is not a window, or when adding an icon that exists / changing one that
// does not.
bool AddTrayIcon(const TrayIconData& data);
bool ModifyTrayIcon(const TrayIconData& data);
bool DeleteTrayIcon(HWND owner, uint32_t id);
bool HasTrayIcon(HWND owner, uint32_t id);
// Posts the icon's callback message for a mouse action on it; false when there is no such icon.
bool ClickTrayIcon(HWND owner, uint32_t id, UINT mouseMessage);
// Whether the desktop shows the icon: the display host's answer (a notification area embeds it);
// true without a host (tests click it with ClickTrayIcon); false when there is no such icon.
bool IsTrayIconShown(HWND owner, uint32_t id);

namespace tray {
// For ShowWindow: hiding a top-level window that owns a tray icon which nothing shows would leave
// the user no way back, so SW_HIDE minimises such a window instead.
bool HideMinimizesInstead(HWND window);
}  // namespace tray

}  // namespace plat
