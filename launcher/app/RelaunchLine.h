#pragma once
// The command line with which the starter runs its working copy: "Launch.bin", " -runbin", a
// blank and the argument text; with "-repaire" given, " -repaire", a blank and the argument text
// once more. The line grows with the argument text, so a long one is neither cut nor overflows.
#include <string>

inline constexpr const wchar_t* kWorkingCopyName = L"Launch.bin";

std::wstring BuildRelaunchLine(const std::wstring& argumentText, bool repaire);
