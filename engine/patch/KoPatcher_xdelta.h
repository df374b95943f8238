#pragma once
// VCDIFF diffs through the xdelta3 program, run as a child process with an argument list (never a
// shell). Diff files start with the 5-byte diff tag "KOXD" + NUL, followed by the VCDIFF delta.
// The program is "/usr/bin/xdelta3" unless the variable VELMORA_XDELTA3 names another.
// One process-wide instance, made on first use and never destroyed; one call at a time.
#include <string>

#include "engine/patch/KoPatcher.h"

class KoPatcher_xdelta : public KoPatcher {
public:
    static KoPatcher_xdelta* Instance();

    int GetType() override { return KPT_XDELTA; }
    int MakePatch(const std::string& oldFile, const std::string& newFile, const std::string& output) override;
    int ApplyPatch(const std::string& oldFile, const std::string& diff, const std::string& output) override;
};

// The program the patcher starts.
std::string XdeltaProgramPath();
