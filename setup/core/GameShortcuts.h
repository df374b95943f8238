#pragma once
// The game's three shortcuts (on the desktop, in the install folder and in the applications
// menu), each to F/Launcher/Launcher.exe with F/Launcher as working folder. Shortcut files are
// desktop entries on this platform (platform/base/Shell.h). Any thread.
#include <string>

#include "platform/base/FolderTree.h"

// The shortcut file paths ("<folder>/Velmora.lnk") for install folder F: desktop, install folder
// and applications menu, in the order they are made; "" for a desktop or menu folder that can be
// neither found nor made.
std::wstring DesktopShortcutPath();
std::wstring FolderShortcutPath(const std::wstring& installFolder);
std::wstring StartMenuShortcutPath();

// Makes each of the three that does not exist yet, skipping one whose folder is missing; an
// existing file or link of that name stays as it is, whatever it points to. The install folder's
// own is made through `written`, the folder the files went into, never through its path. Results
// are not reported.
void CreateShortcuts(plat::FolderTree& written, const std::wstring& installFolder);

// Writes one shortcut at `linkPath`, only when nothing of that name exists at the moment it is put
// in place (it is written under a private name first, then moved there without replacing).
bool CreateShortcut(const std::wstring& workingFolder, const std::wstring& target,
                    const std::wstring& linkPath, const std::wstring& description);
