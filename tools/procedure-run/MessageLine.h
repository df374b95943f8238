#pragma once
// One printed line per message that the recording main window receives: the id in hex, then
// wParam and lParam, each as a quoted text where that message carries a text (or a record), else
// as a number. Pure function; any thread.
#include <string>

#include "platform/ui/Messages.h"

std::string FormatMessageLine(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
