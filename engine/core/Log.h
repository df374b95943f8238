#pragma once
// The launcher's log: every line is echoed to standard output and appended to "Launch.log" in the
// current folder as "[DD_HH:MM:SS]: text". The file is opened and closed on every call and no
// lock is taken, so any thread may log; concurrent lines may appear in either order.

// printf-style; the formatted text is cut at 1023 characters. A log that cannot be opened loses
// the line silently (after the echo).
void WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
