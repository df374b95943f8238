#pragma once
// What the launcher takes from its command line: the argument text (everything after the program
// name, leading blanks skipped, as the platform gives it) and the two switches, found by plain case-sensitive
// substring search over the whole command line, the program's own path included. Reentrant.
#include <string>

// The switch texts.
inline constexpr const char* kRunbinSwitch = "-runbin";
inline constexpr const char* kRepaireSwitch = "-repaire";

struct CommandLineScan {
    std::wstring argumentText;
    bool runbin = false;
    bool repaire = false;
};

// The argument text as given, and the switches searched in the whole command line.
CommandLineScan ScanCommandLineText(const std::string& commandLine, const std::string& argumentText);
