#pragma once
// Entries that are not what a program expects at a file's or a folder's place: a fifo (an open
// for reading waits for a writer), a socket, a link to something outside, a folder holding a file,
// a link to an outside folder and a folder of its own, or a plain file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace plat::test {

struct OddEntry {
    const char* kind;  // as the log names it: "a fifo", "a socket", "a link", "a folder", "a file"
    // Makes the entry at `at`; `outside` is a folder beside the test's, which must stay as it is.
    void (*make)(const std::filesystem::path& at, const std::filesystem::path& outside);
};

inline void MakeFifo(const std::filesystem::path& at, const std::filesystem::path&) {
    ::mkfifo(at.c_str(), 0600);
}

inline void MakeSocket(const std::filesystem::path& at, const std::filesystem::path&) {
    // A socket's path is bound by a short name: the test's folder is longer than an address holds.
    const int folder = ::open(at.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string shortPath = "/proc/self/fd/" + std::to_string(folder) + "/" + at.filename().string();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, shortPath.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << at;
    ::close(fd);
    ::close(folder);
}

inline void MakeLink(const std::filesystem::path& at, const std::filesystem::path& outside) {
    std::filesystem::create_directory_symlink(outside, at);
}

inline void MakeFolder(const std::filesystem::path& at, const std::filesystem::path& outside) {
    std::filesystem::create_directories(at / "inner");
    std::ofstream(at / "inner" / "left.txt") << "left";
    std::filesystem::create_directory_symlink(outside, at / "inner" / "out");
}

inline void MakeFile(const std::filesystem::path& at, const std::filesystem::path&) {
    std::ofstream(at) << "a file";
}

// A fifo, a socket and a link; `withFolder` adds a folder, `withFile` a plain file.
inline std::vector<OddEntry> OddEntries(bool withFolder, bool withFile) {
    std::vector<OddEntry> entries{{"a fifo", MakeFifo}, {"a socket", MakeSocket}, {"a link", MakeLink}};
    if (withFolder) {
        entries.push_back({"a folder", MakeFolder});
    }
    if (withFile) {
        entries.push_back({"a file", MakeFile});
    }
    return entries;
}

}  // namespace plat::test
