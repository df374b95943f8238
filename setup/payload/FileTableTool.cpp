// setup_file_table <table file> <id> <path> [<id> <path> ...]: writes the installer's file table,
// one 264-byte record per pair, in the order given. Refuses a path that would leave the install
// folder, so a build never ships a table the installer rejects.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "setup/core/InstallFileTable.h"

namespace {

bool ParseId(const char* text, uint32_t& id) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || value > 0xFFFF) {
        return false;
    }
    id = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s <table file> [<id> <path>]...\n", argv[0]);
        return 2;
    }
    std::vector<unsigned char> table;
    for (int i = 2; i + 1 < argc; i += 2) {
        uint32_t id = 0;
        const std::string path = argv[i + 1];
        if (!ParseId(argv[i], id) || !IsSafeTablePath(path)) {
            std::fprintf(stderr, "%s: bad record %s %s\n", argv[0], argv[i], path.c_str());
            return 1;
        }
        unsigned char record[kInstallRecordSize] = {};
        for (int byte = 0; byte < 4; ++byte) {
            record[byte] = static_cast<unsigned char>((id >> (8 * byte)) & 0xFF);
        }
        std::memcpy(record + 4, path.data(), path.size());
        table.insert(table.end(), record, record + kInstallRecordSize);
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = table.empty() || std::fwrite(table.data(), 1, table.size(), out) == table.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
