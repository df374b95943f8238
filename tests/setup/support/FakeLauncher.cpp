// Stands in for the launcher in the installer's tests: records how it was started (its command
// line and current folder) in "launch-seen.txt" beside itself, then ends.
#include <cstdio>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/Process.h"

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    const std::string folder = plat::FolderOf(plat::GetModulePath());
    const std::string record = plat::GetCommandLine() + "\n" + plat::GetCurrentFolder() + "\n";
    // Written aside and renamed, so a reader never sees half of it.
    const std::string partial = folder + "/launch-seen.part";
    FILE* file = plat::OpenFile(partial, "wb");
    if (file == nullptr) {
        return 1;
    }
    const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
    if (std::fclose(file) != 0 || !written) {
        return 1;
    }
    return plat::MoveFile(partial, folder + "/launch-seen.txt", true) ? 0 : 1;
}
