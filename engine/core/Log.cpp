/*
 * Formats one message, prints it and appends it to Launch.log with the day and time, opening and
 * closing the file on every call.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"

void WriteLog(const char* format, ...) {
    char text[1024] = {};
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off, and the buffer stays zero-terminated.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    printf("%s\n", text);

    FILE* log = plat::OpenFile("Launch.log", "a");
    if (log == nullptr) {
        log = plat::OpenFile("Launch.log", "w");
        if (log == nullptr) {
            return;
        }
    }
    const plat::LocalTime now = plat::GetLocalTime();
    fprintf(log, "[%02d_%02d:%02d:%02d]: %s\n", now.day, now.hour, now.minute, now.second, text);
    fclose(log);
}
