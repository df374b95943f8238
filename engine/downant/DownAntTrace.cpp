/*
 * Formats a diagnostic line into one shared record and sends it to a monitor window when one can
 * be found. A single mutex covers the window lookup, the formatting and the send, so one caller's
 * text cannot be overwritten by another's before it has been sent.
 */
#include "engine/downant/DownAntTrace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/ui/Window.h"

namespace {

constexpr size_t kMaxTraceText = 2047;

struct TraceRecord {
    uint8_t kind;
    uint8_t source;
    uint8_t flag;
    uint8_t reserved;
    char text[kMaxTraceText + 1 + 4];
};

std::mutex g_traceMutex;
plat::HWND g_monitor = nullptr;  // guarded by g_traceMutex; kept while that window lives
TraceRecord g_record;            // guarded by g_traceMutex

}  // namespace

void DownAntTrace(uint8_t source, uint8_t flag, const char* format, ...) {
    std::lock_guard<std::mutex> lock(g_traceMutex);
    if (g_monitor == nullptr || !plat::IsWindow(g_monitor)) {
        g_monitor = plat::FindWindow("", kDownAntTraceWindowTitle);
        if (g_monitor == nullptr) {
            return;
        }
    }
    g_record.kind = 1;
    g_record.source = source;
    g_record.flag = flag;
    g_record.reserved = 0;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(g_record.text, kMaxTraceText + 1, format, args);
    va_end(args);
    // vsnprintf returns the length before truncation, so 3000 is cut to 2047, and an error result
    // becomes an empty text.
    size_t length = written < 0 ? 0 : std::min<size_t>(static_cast<size_t>(written), kMaxTraceText);
    g_record.text[length] = '\0';
    std::memset(g_record.text + length + 1, 0, 4);

    // The 9 counts the 4 header bytes, the NUL and the 4 zero bytes: "abc" is sent as 12 bytes.
    plat::COPYDATASTRUCT copyData{0, static_cast<uint32_t>(length + 9), &g_record};
    plat::SendMessage(g_monitor, plat::WM_COPYDATA, 0, reinterpret_cast<plat::LPARAM>(&copyData));
}
