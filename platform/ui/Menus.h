#pragma once
// Menus as Win32 keeps them: pop-up menus built at run time or loaded from a menu resource, the
// system menu of a top-level window, and tracking a menu at a screen point (ShellDialogs.h shows
// it). Handles are checked: a destroyed or unknown handle fails (kErrorInvalidHandle).
// Thread-safe; a menu is tracked on the thread of its owner window.
//
// A menu resource has the type "MENU" (or "4") and holds the resource script's menu body as UTF-8
// text: `POPUP "text"` with `BEGIN` ... `END` (or braces) around its items, `MENUITEM "text", id`
// and `MENUITEM SEPARATOR`; a doubled quote stands for a quote, `//` starts a comment.
#include <cstdint>
#include <string>

#include "platform/ui/WindowTree.h"

namespace plat {

struct Menu;
using HMENU = Menu*;

// AppendMenu flags.
inline constexpr uint32_t MF_STRING = 0x0;
inline constexpr uint32_t MF_POPUP = 0x10;  // the id is an HMENU, owned by the menu from then on
inline constexpr uint32_t MF_SEPARATOR = 0x800;
// TrackPopupMenu flags.
inline constexpr uint32_t TPM_LEFTALIGN = 0x0;
inline constexpr uint32_t TPM_RIGHTBUTTON = 0x2;
inline constexpr uint32_t TPM_RETURNCMD = 0x100;
inline constexpr uint32_t kNoMenuItemId = 0xFFFFFFFFu;

HMENU CreatePopupMenu();
bool AppendMenu(HMENU menu, uint32_t flags, uintptr_t idOrPopup, const std::wstring& text = L"");
int GetMenuItemCount(HMENU menu);                  // -1 for a bad handle
uint32_t GetMenuItemID(HMENU menu, int position);  // kNoMenuItemId for a sub-menu or no item
std::wstring GetMenuString(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);  // nullptr when that item opens none
// Frees the menu and its sub-menus; a system menu goes with its window instead (false).
bool DestroyMenu(HMENU menu);

// A new menu from the menu resource (the caller destroys it); nullptr and the last error 1814 when
// there is no such resource, kErrorInvalidParameter when its text is not a menu.
HMENU LoadMenu(uint32_t id);

// The system menu of the top-level window that holds `hwnd` (every top-level window has one):
// Restore, Minimize, a separator and Close (SC_* ids) and what the program appends. `revert`
// puts back the standard items and returns nullptr, as Win32 does.
HMENU GetSystemMenu(HWND hwnd, bool revert);
// Shows the system menu at the screen point and posts the chosen item's id to the window as
// WM_SYSCOMMAND (wParam the id); returns the id, 0 when dismissed. Alt+Space (SC_KEYMENU in
// DefWindowProc) shows it at the window's top-left corner.
uint32_t TrackSystemMenu(HWND hwnd, Point screen);

// Shows the menu's items (sub-menus are left out) at the screen point, as TrackPopupMenu of
// ShellDialogs.h does; TPM_RETURNCMD only returns the choice, else it is also sent to the owner as
// WM_COMMAND. Returns the chosen id, 0 when dismissed or for a bad handle.
uint32_t TrackPopupMenu(HMENU menu, uint32_t flags, Point screen, HWND owner);

}  // namespace plat
