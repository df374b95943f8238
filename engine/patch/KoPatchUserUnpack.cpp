// KoPatchUser's unpacking of one package entry: the LZMA block container and the chunk tags.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "engine/patch/ChunkTags.h"
#include "engine/patch/KoPatchUser.h"
#include "engine/patch/LzmaBlockFile.h"
#include "engine/patch/WriteAll.h"
#include "platform/base/Files.h"

namespace {

constexpr const char* kSource = "KoPatchUser";

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Creates the folders of a file path; a path without a folder needs none.
bool MakeFolderOf(const std::string& path) {
    return plat::FolderOf(path).empty() || CreateFileDir(path, true);
}

bool StartsWithTag(const unsigned char* data, size_t size, const char* tag) {
    return size >= kChunkTagSize && std::memcmp(data, tag, kChunkTagSize) == 0;
}

// Decodes every block of `in` into `out`; false on any malformed block, on a block that
// `hasRoom` refuses, or on a short write.
bool DecodeBlocks(FILE* in, int64_t size, FILE* out, const std::function<bool(size_t)>& hasRoom) {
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
        if (!hasRoom(length) || !WriteAll(out, data, length)) {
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

bool KoPatchUser::DoUnLzma(std::string path) {
    WriteLog("Start DoUnLzma");
    if (path.empty()) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error,DoUnLzma error  Path =%s", kSource, __LINE__, path.c_str());
        return false;
    }
    std::string in = std::string(kPatchUnzipDir) + path;
    std::string temp = std::string(kPatchUnzipDir) + "Temp" + "\\" + path;
    FilePtr input(plat::OpenFile(in, "rb"));
    if (!input || !MakeFolderOf(temp)) {
        return false;
    }
    FilePtr output(plat::OpenFile(temp, "wb"));
    if (!output) {
        return false;
    }
    // No description lists an entry's decoded size, and a package of a few hundred kilobytes can
    // declare gigabytes of blocks: each block must leave the room that a download must leave.
    auto hasRoom = [&](size_t bytes) {
        const int64_t free = m_freeSpace(temp);
        return free < 0 || free - static_cast<int64_t>(bytes) >= kMinimumFreeSpace;
    };
    int64_t size = GetFileLength(in);
    bool decoded = size >= 0 && DecodeBlocks(input.get(), size, output.get(), hasRoom);
    input.reset();
    if (std::fclose(output.release()) != 0) {
        decoded = false;
    }
    if (!decoded) {
        return false;
    }
    // The decoded file takes the entry's place. The entry is a work file of this step and goes
    // first: a rename over an existing file makes ext4 write the new data out at once
    // (auto_da_alloc), and the decoded data is read back now and deleted with the work folder.
    plat::DeleteFile(in);
    return plat::MoveFile(temp, in, true) || CopyFileForce(temp, in);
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
    std::vector<unsigned char> buffer(static_cast<size_t>(std::min<int64_t>(remaining, kTagChunkSize)));
    bool ok = true;
    while (remaining != 0 && ok) {
        size_t chunk = static_cast<size_t>(std::min<int64_t>(remaining, kTagChunkSize));
        remaining -= static_cast<int64_t>(chunk);
        if (std::fread(buffer.data(), 1, chunk, in.get()) != chunk) {
            ok = false;
            break;
        }
        const unsigned char* p = buffer.data();
        size_t n = chunk;
        if (StartsWithTag(p, n, kCopyTag)) {
            p += kChunkTagSize;
            n -= kChunkTagSize;
        }
        if (StartsWithTag(p, n, kDiffTag)) {
            p += kChunkTagSize;
            n -= kChunkTagSize;
            m_bUserXdel = true;
        }
        if (StartsWithTag(p, n, kRestTag)) {
            p += kChunkTagSize;
            n -= kChunkTagSize;
        }
        ok = WriteAll(out.get(), p, n);
    }
    if (std::fclose(out.release()) != 0) {
        ok = false;
    }
    return ok;
}
