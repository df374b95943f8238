#pragma once
// The tree builder's file helpers: the files of a version folder with their digests, the version
// list text, and plain or enciphered writes. Native paths; single-threaded.
#include <cstdint>
#include <map>
#include <string>

#include "tools/tree-builder/TreeBuilder.h"

namespace velmora::tools {

struct VersionFile {
    std::string nativePath;
    int64_t size = 0;
    std::string md5;  // upper-case hex
    std::string crc;  // upper-case hex, the list's byte order
};

// Every file below `folder` by its listed path ('\' separators), in byte order; GameInfo.ini at
// the top is left out. False when the folder is missing or a file cannot be digested.
bool ListVersionFiles(const std::string& folder, std::map<std::string, VersionFile>* files,
                      std::string* error);

std::string FileListText(const std::string& version, const std::map<std::string, VersionFile>& files);

bool WriteBytes(const std::string& path, const std::string& bytes, std::string* error);

// Copies every listed file below `target` under its listed path.
bool CopyVersionFiles(const std::map<std::string, VersionFile>& files, const std::string& target,
                      std::string* error);

// The listed path ('\') as a native relative path ('/').
std::string NativeRelative(const std::string& listedPath);

std::string FileMd5(const std::string& path);

}  // namespace velmora::tools
