// KoPatchUser's unpacking of one package entry: the LZMA block container and the chunk tags.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "engine/patch/ChunkTagStripper.h"
#include "engine/patch/KoPatchUser.h"
#include "engine/patch/LzmaBlockFile.h"
#include "platform/base/Files.h"

namespace {

constexpr const char* kSource = "KoPatchUser";
constexpr int64_t kReadSize = 1 << 20;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Creates the folders of a file path; a path without a folder needs none.
bool MakeFolderOf(const std::string& path) {
    return plat::FolderOf(path).empty() || CreateFileDir(path, true);
}

// Decodes every block of `in` into `out`; false on any malformed block, on a block that
// `hasRoom` refuses, or on a short write. Each block is on its way to the disk before the next
// asks for room.
bool DecodeBlocks(FILE* in, int64_t size, ChunkTagStripper& out, FILE* file,
                  const std::function<bool(size_t)>& hasRoom) {
    std::vector<unsigned char> block;
    for (int64_t offset = 0; offset != size;) {
        unsigned char head[kLzmaBlockHeadSize];
        if (std::fread(head, 1, sizeof head, in) != sizeof head) {
            return false;
        }
        LzmaBlockHead parsed;
        if (!ParseLzmaBlockHead(head, parsed) || parsed.blockSize < kLzmaBlockDataOffset ||
            parsed.blockSize > kMaxLzmaBlockSize || offset + parsed.blockSize > size) {
            return false;
        }
        block.resize(parsed.blockSize);
        std::memcpy(block.data(), head, sizeof head);
        size_t rest = parsed.blockSize - sizeof head;
        if (std::fread(block.data() + sizeof head, 1, rest, in) != rest) {
            return false;
        }
        size_t length = 0;
        unsigned char* data = nullptr;
        if (!DecodeLzmaBlock(block.data(), &length, block.size(), &data)) {
            return false;
        }
        offset += parsed.blockSize;
        if (!hasRoom(length) || !out.Write(data, length) || std::fflush(file) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool KoPatchUser::CheckIsLzma(std::string path) {
    WriteLog("Start CheckIsLzma");
    FilePtr in(plat::OpenFile(path, "rb"));
    if (!in) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error, CheckIsLzma error  Path =%s", kSource, __LINE__,
                 path.c_str());
        return false;
    }
    unsigned char head[kLzmaBlockHeadSize];
    if (std::fread(head, 1, sizeof head, in.get()) != sizeof head) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error, file read error  Path =%s", kSource, __LINE__,
                 path.c_str());
        return false;
    }
    return std::memcmp(head, "LZMA", 4) == 0;
}

bool KoPatchUser::DoUnLzma(std::string path, std::string target) {
    WriteLog("Start DoUnLzma");
    if (path.empty() || target.empty()) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error,DoUnLzma error  Path =%s", kSource, __LINE__, path.c_str());
        return false;
    }
    m_bUserXdel = false;
    std::string in = std::string(kPatchUnzipDir) + path;
    FilePtr input(plat::OpenFile(in, "rb"));
    if (!input || !MakeFolderOf(target)) {
        return false;
    }
    FilePtr output(plat::OpenFile(target, "wb"));
    if (!output) {
        return false;
    }
    // No description lists an entry's decoded size, and a package of a few hundred kilobytes can
    // declare gigabytes of blocks: each block must leave the room that a download must leave.
    auto hasRoom = [&](size_t bytes) {
        const int64_t free = m_freeSpace(target);
        return free < 0 || free - static_cast<int64_t>(bytes) >= kMinimumFreeSpace;
    };
    // The decoded stream loses its chunk tags on its way: one pass writes the entry's result.
    ChunkTagStripper stripper(output.get());
    int64_t size = GetFileLength(in);
    bool decoded =
        size >= 0 && DecodeBlocks(input.get(), size, stripper, output.get(), hasRoom) && stripper.Finish();
    m_bUserXdel = stripper.SawDiffTag();
    if (std::fclose(output.release()) != 0) {
        decoded = false;
    }
    return decoded;
}

bool KoPatchUser::DoAnalysisFile(std::string source, std::string target) {
    WriteLog("Start DoAnalysisFile");
    if (source.empty() || target.empty() || !FileExist(source)) {
        return false;
    }
    m_bUserXdel = false;
    FilePtr in(plat::OpenFile(source, "rb"));
    if (!in || !MakeFolderOf(target)) {
        return false;
    }
    FilePtr out(plat::OpenFile(target, "wb"));
    int64_t remaining = GetFileLength(source);
    if (!out || remaining < 0) {
        return false;
    }
    ChunkTagStripper stripper(out.get());
    std::vector<unsigned char> buffer(static_cast<size_t>(std::min<int64_t>(remaining, kReadSize)));
    bool ok = true;
    while (remaining != 0 && ok) {
        size_t piece = static_cast<size_t>(std::min<int64_t>(remaining, kReadSize));
        remaining -= static_cast<int64_t>(piece);
        ok = std::fread(buffer.data(), 1, piece, in.get()) == piece && stripper.Write(buffer.data(), piece);
    }
    ok = ok && stripper.Finish();
    m_bUserXdel = stripper.SawDiffTag();
    if (std::fclose(out.release()) != 0) {
        ok = false;
    }
    return ok;
}
