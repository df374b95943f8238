#pragma once
// Inside the layer (and its tests) only: where the holder of a folder's lock listens for calls,
// and the two fixed texts of a call. The address is a name of the abstract socket namespace made
// of the listener's user id and the folder's device and inode: no file to leave behind or to
// replace, and the same folder reached by any spelling of its path gives the same name.
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace plat::detail {

inline constexpr std::string_view kFolderLockCallRequest = "velmora come forward\n";
inline constexpr std::string_view kFolderLockCallAnswer = "velmora came forward\n";

struct FolderLockCallAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

inline FolderLockCallAddress FolderLockCallAddressOf(uint64_t device, uint64_t inode, uint32_t userId) {
    const std::string name = "velmora-folder-lock/" + std::to_string(userId) + "/" + std::to_string(device) +
                             "/" + std::to_string(inode);
    FolderLockCallAddress result;
    result.address.sun_family = AF_UNIX;
    // The leading zero byte puts the name in the abstract namespace; it is not terminated.
    std::memcpy(result.address.sun_path + 1, name.data(), name.size());
    result.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return result;
}

}  // namespace plat::detail
