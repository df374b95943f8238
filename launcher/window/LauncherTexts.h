#pragma once
// Text helpers of the main window: printf-style formatting into wide text, and the narrow texts
// of the procedures' messages read as wide text (a null pointer reads as an empty text).
#include <string>

#include "platform/ui/Messages.h"

std::wstring FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The narrow (UTF-8) text a message parameter points to; empty for null.
std::wstring MessageText(uintptr_t pointer);
// The "%lf" number a message's text parameter holds; 0 when null or not a number.
double MessageNumber(uintptr_t pointer);
