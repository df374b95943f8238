#include "launcher/app/CommandLineScan.h"

#include "platform/base/Text.h"

std::string ArgumentTextOf(const std::string& commandLine) {
    size_t position = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const size_t close = commandLine.find('"', 1);
        position = close == std::string::npos ? commandLine.size() : close + 1;
    } else {
        position = commandLine.find_first_of(" \t");
        if (position == std::string::npos) {
            position = commandLine.size();
        }
    }
    while (position < commandLine.size() && (commandLine[position] == ' ' || commandLine[position] == '\t')) {
        ++position;
    }
    return commandLine.substr(position);
}

CommandLineScan ScanCommandLineText(const std::string& commandLine) {
    CommandLineScan scan;
    scan.argumentText = plat::Utf8ToWide(ArgumentTextOf(commandLine));
    scan.runbin = commandLine.find(kRunbinSwitch) != std::string::npos;
    scan.repaire = commandLine.find(kRepaireSwitch) != std::string::npos;
    return scan;
}
