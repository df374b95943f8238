/*
 * Searches the switches in the narrow command line as given; only the argument text is converted
 * to wide characters.
 */
#include "launcher/app/CommandLineScan.h"

#include "platform/base/Text.h"

CommandLineScan ScanCommandLineText(const std::string& commandLine, const std::string& argumentText) {
    CommandLineScan scan;
    scan.argumentText = plat::Utf8ToWide(argumentText);
    scan.runbin = commandLine.find(kRunbinSwitch) != std::string::npos;
    scan.repaire = commandLine.find(kRepaireSwitch) != std::string::npos;
    return scan;
}
