#pragma once
// The download engine's diagnostic trace: each call formats a line and sends it as a WM_COPYDATA
// record to an external monitor window titled "{32711059-CFDA-03dd-D5F1-4EDE8D1FE6D9}". With no
// such window open a call only looks for it and returns; a found window is kept until it is
// destroyed. Any thread; calls are serialised.
//
// Record (the copy-data payload, kind 0, length = text length + 9, wParam 0):
//   byte 0 = 1 (record kind), byte 1 = source, byte 2 = flag, byte 3 = 0,
//   the text (at most 2047 bytes) and its NUL, then 4 zero bytes.
#include <cstdint>

inline constexpr const wchar_t* kDownAntTraceWindowTitle = L"{32711059-CFDA-03dd-D5F1-4EDE8D1FE6D9}";

void DownAntTrace(uint8_t source, uint8_t flag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
