// The game patch's history "AutoPatch.ini" from arbitrary text, with an arbitrary local version
// (the input's first line): the chain it builds starts at the local version, each step starts
// where the one before ended, every version on it can be part of a folder name, and a usable
// history's chain ends at the newest version.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "Procedure/ProcedureGamePatch.h"
#include "Procedure/ServerNames.h"

namespace {

// A new file each time (written beside and renamed over), so that no reader takes it for the last.
void WriteHistory(std::string_view text) {
    std::filesystem::create_directories("temp_patch");
    {
        std::ofstream out("temp_patch/AutoPatch.ini.new", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::filesystem::rename("temp_patch/AutoPatch.ini.new", "temp_patch/AutoPatch.ini");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = std::min(text.find('\n'), text.size());
    WriteHistory(text.substr(std::min(lineEnd + 1, text.size())));

    ProcedureGamePatch patch;
    patch.Init(nullptr, "missing.ini");
    patch.SetUrl("http://127.0.0.1/U");
    patch.m_strLocalVersion = std::string(text.substr(0, lineEnd));
    const bool usable = patch.ParseAllPatchList();

    const auto& chain = patch.m_vecPatchChain;
    if (usable && patch.m_strLocalVersion == patch.m_strNowVersion && !chain.empty())
        __builtin_trap();
    std::string version = patch.m_strLocalVersion;
    for (const PatchStep& step : chain) {
        if (step.strVerFrom != version || !IsNamePart(step.strVerFrom) || !IsNamePart(step.strVerTo) ||
            step.strStepUrl !=
                "http://127.0.0.1/U\\AutoPatch\\AutoPatch_" + step.strVerFrom + "_" + step.strVerTo)
            __builtin_trap();
        version = step.strVerTo;
    }
    if (usable && !chain.empty() && version != patch.m_strNowVersion)
        __builtin_trap();
    return 0;
}
