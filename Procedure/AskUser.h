#pragma once
// How the procedures ask the user: the program that runs them hands in its message box, so that
// Procedure knows no window of the program's.
#include <string>

#include "platform/ui/Messages.h"

// Shows `text` titled `title` with Confirm and Cancel, modally over `owner` on the calling thread,
// and returns the button that ended it: 1 Confirm, anything else not confirmed.
using AskUserFunction = int (*)(std::wstring text, std::wstring title, plat::HWND owner);
