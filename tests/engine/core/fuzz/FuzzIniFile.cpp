// The INI reader on arbitrary text: every load ends with a code and leaves lookups usable.
#include "engine/core/IniFile.h"
#include "tests/engine/core/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzInput("fuzz_ini.ini", data, size);
    IniFile ini;
    ini.SetCommentPrefix("#");
    ini.Load(path);
    std::string value;
    std::string comment;
    int count = 0;
    ini.GetValue("Version", "Version", value, comment);
    ini.GetIntValue("FileList", "FileCount", count);
    return 0;
}
