#pragma once
// Telemetry events: SendBiEvent hands an event name and one parameter to a thread of the event's
// own, which builds the record once and posts it up to five times, stopping at the first accepted
// post. Callers never wait and never learn the outcome. Any thread may send.
// At exit a program calls WaitForBiEvents before it lets libcurl go (every event thread holds its
// own reference on libcurl's global state, so the last one to end cleans it up).
#include <cstdint>
#include <string>

inline constexpr int kBiPostAttempts = 5;

// The pair an event's thread owns and releases when it ends.
struct BiEventTexts {
    std::wstring eventName;
    std::wstring parameter;
};

void SendBiEvent(std::wstring eventName, std::wstring parameter);

// The body of an event's thread; takes ownership of `texts`. Returns 0.
uint32_t BiSendThread(BiEventTexts* texts);

// Waits up to `milliseconds` for every event thread to end. When some still run then, their posts
// are stopped (they fail at once) and they get up to kBiAbortGraceMilliseconds more. True when no
// event thread remains. Sending after it still works, but posts fail until
// SetBiPostsAborted(false) (BiPost.h).
inline constexpr uint32_t kBiAbortGraceMilliseconds = 2000;
bool WaitForBiEvents(uint32_t milliseconds);
