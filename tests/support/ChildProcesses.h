#pragma once
// The processes a test program started and that still run: a browser's helper processes live as
// long as the program and write into the folders of tests that have ended.
#include <sys/types.h>

#include <vector>

namespace velmora::test {

// This process's descendants that have not ended (zombies count as ended), from /proc.
std::vector<pid_t> RunningDescendants();

// Ends them: SIGTERM, then SIGKILL for those still running after a grace of two seconds; returns
// once none runs (or after ten seconds more).
void EndDescendants();

}  // namespace velmora::test
