/*
 * Joins the line without quoting: the text "x" with repaire set gives "Launch.bin -runbin x
 * -repaire x".
 */
#include "launcher/app/RelaunchLine.h"

std::wstring BuildRelaunchLine(const std::wstring& argumentText, bool repaire) {
    std::wstring line = std::wstring(kWorkingCopyName) + L" -runbin" + L" " + argumentText;
    if (repaire) {
        line += L" -repaire";
        line += L" ";
        line += argumentText;
    }
    return line;
}
