#pragma once
// Bounded waits for the journey: every wait for another program ends at its time-out.
#include <chrono>
#include <functional>

namespace velmora::tools {

// Polls `done` every 100 ms until it is true (true) or `timeout` has passed (false).
bool WaitUntil(std::chrono::milliseconds timeout, const std::function<bool()>& done);

// Sleeps for a fixed pause (the watchable pace of a demo with a display).
void Pause(std::chrono::milliseconds pause);

}  // namespace velmora::tools
