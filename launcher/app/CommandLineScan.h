#pragma once
// What the launcher takes from its command line: the argument text (everything after the program
// name, leading blanks skipped) and the two switches, found by plain case-sensitive substring
// search over the whole command line, the program's own path included. Reentrant.
#include <string>

// The switch texts.
inline constexpr const char* kRunbinSwitch = "-runbin";
inline constexpr const char* kRepaireSwitch = "-repaire";

struct CommandLineScan {
    std::wstring argumentText;
    bool runbin = false;
    bool repaire = false;
};

// The text after the program name (quoted or up to the first blank or tab), blanks and tabs
// after it skipped.
std::string ArgumentTextOf(const std::string& commandLine);
// Splits the whole command line as the launcher reads it.
CommandLineScan ScanCommandLineText(const std::string& commandLine);
