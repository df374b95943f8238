#pragma once
// What a start tells the user in its box when it cannot run the launcher. Each text names the
// folder; a long folder is shortened in its middle so that its start and its own name stay in the
// box. Reentrant.
#include <cstdint>
#include <string>

// The starter cannot make its working copy: the launcher folder cannot be written (a read-only
// folder, a Launch.bin that cannot be replaced).
std::wstring FolderNotWritableText(const std::string& folder);
// A launcher at work holds the folder, and its window could not be brought forward.
std::wstring AlreadyRunningText(const std::string& folder);
// The launcher that held the folder was ending, and has not ended in that many seconds.
std::wstring NotEndedText(const std::string& folder, uint32_t seconds);
