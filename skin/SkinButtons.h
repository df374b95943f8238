#pragma once
// Making and placing the skin buttons of the installer and the uninstaller at run time. Both run
// on the parent window's thread; the caller owns the button made.
#include <cstdint>
#include <memory>
#include <string>

#include "skin/CxSkinButton.h"

// Creates a skin button of `parent` with an empty text, WS_CHILD | WS_VISIBLE (plus
// BS_AUTOCHECKBOX for a check box) and the id; stores the command name and URL in it; then
// SetupSkinButton with the normal picture as hover picture. nullptr when no window was made.
std::unique_ptr<CxSkinButton> CreateSkinButton(plat::HWND parent, uint32_t id, int x, int y,
                                               const std::wstring& commandName, const std::wstring& url,
                                               uint16_t normal, uint16_t pressed, uint16_t disabled,
                                               uint16_t mask, bool checkBox);

// False, with nothing done, when `normal` or `pressed` is 0. Otherwise moves the button to (x, y)
// with the size of the normal picture (repainting), gives it its five pictures, shows it and
// returns true.
bool SetupSkinButton(CxSkinButton& button, uint16_t normal, uint16_t pressed, uint16_t hover,
                     uint16_t disabled, uint16_t mask, int x, int y);
