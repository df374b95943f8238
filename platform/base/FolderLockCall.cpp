// Calls travel on AF_UNIX stream sockets. A caller's connect never waits (a full backlog fails
// it), SO_PEERCRED gives each end the effective user id the other had when it listened or
// connected, and the listener serves one caller at a time on its thread, which an eventfd wakes
// when it is told to stop.
#include "platform/base/FolderLockCall.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/base/Files.h"
#include "platform/base/internal/Descriptor.h"
#include "platform/base/internal/FolderLockCallAddress.h"

namespace plat {
namespace {

using detail::Descriptor;
using detail::FolderLockCallAddress;
using detail::kFolderLockCallAnswer;
using detail::kFolderLockCallRequest;
using Clock = std::chrono::steady_clock;

// A caller has this long to send its request once it is let in.
constexpr auto kRequestTime = std::chrono::seconds(1);
// How often a listener tries again for an address another listener still has.
constexpr int kAddressRetryMilliseconds = 250;
constexpr int kBacklog = 8;

// The address for the folder that `fd` is open on; false when the folder cannot be told.
bool AddressOfFolder(int fd, FolderLockCallAddress* address) {
    struct stat folder {};
    if (fd < 0 || fstat(fd, &folder) != 0) {
        return false;
    }
    *address = detail::FolderLockCallAddressOf(folder.st_dev, folder.st_ino, geteuid());
    return true;
}

bool PeerIsThisUser(int socket) {
    ucred peer{};
    socklen_t length = sizeof(peer);
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof(peer) &&
           peer.uid == geteuid();
}

// Up to `size` bytes that arrive on `socket` before `deadline`, less when the peer closes first
// or `stop` (when not -1) becomes readable.
std::string ReceiveBefore(int socket, size_t size, Clock::time_point deadline, int stop) {
    std::string received;
    char buffer[64];
    while (received.size() < size) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        pollfd ends[2] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
        const int ready = poll(ends, stop >= 0 ? 2 : 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || (stop >= 0 && ends[1].revents != 0)) {
            break;
        }
        const ssize_t count = recv(socket, buffer, std::min(sizeof(buffer), size - received.size()), 0);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        received.append(buffer, static_cast<size_t>(count));
    }
    return received;
}

int ListenAt(const FolderLockCallAddress& address) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 ||
        listen(fd, kBacklog) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

struct FolderLockListener::State {
    std::function<bool()> onCall;
    FolderLockCallAddress address;
    Descriptor stop{eventfd(0, EFD_CLOEXEC)};
    std::mutex stopping;
    std::thread thread;

    // Reads the one request of a caller of this user and answers it when onCall says so; whatever
    // else the caller sends is left unread.
    void Serve(int caller) {
        if (!PeerIsThisUser(caller)) {
            return;
        }
        const std::string request =
            ReceiveBefore(caller, kFolderLockCallRequest.size(), Clock::now() + kRequestTime, stop.get());
        if (request == kFolderLockCallRequest && onCall()) {
            send(caller, kFolderLockCallAnswer.data(), kFolderLockCallAnswer.size(), MSG_NOSIGNAL);
        }
    }

    // Whether the listener was told to stop within `milliseconds` (-1: however long it takes).
    bool StopWithin(int milliseconds) {
        pollfd end{stop.get(), POLLIN, 0};
        int ready;
        while ((ready = poll(&end, 1, milliseconds)) < 0 && errno == EINTR) {
        }
        return ready != 0;
    }

    void Listen(int listening) {
        while (true) {
            if (listening < 0) {
                if (StopWithin(kAddressRetryMilliseconds)) {
                    return;
                }
                listening = ListenAt(address);
                continue;
            }
            pollfd ends[2] = {{listening, POLLIN, 0}, {stop.get(), POLLIN, 0}};
            if (poll(ends, 2, -1) < 0) {
                continue;  // a signal
            }
            if (ends[1].revents != 0) {
                break;
            }
            if ((ends[0].revents & POLLIN) != 0) {
                const Descriptor caller(accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
                if (caller.get() >= 0) {
                    Serve(caller.get());
                }
            } else if (ends[0].revents != 0) {
                close(listening);  // the socket failed: a new one
                listening = -1;
            }
        }
        close(listening);
    }
};

FolderLockListener::FolderLockListener(const FolderLock& lock, std::function<bool()> onCall)
    : state_(std::make_unique<State>()) {
    state_->onCall = std::move(onCall);
    if (state_->stop.get() < 0 || !AddressOfFolder(detail::FolderLockHandle(lock), &state_->address)) {
        return;  // nobody listens: callers find the holder out of reach
    }
    // Listening from here on, so that a call right after this returns is heard.
    const int listening = ListenAt(state_->address);
    try {
        state_->thread = std::thread([state = state_.get(), listening] { state->Listen(listening); });
    } catch (const std::system_error&) {
        if (listening >= 0) {
            close(listening);
        }
    }
}

FolderLockListener::~FolderLockListener() {
    Stop();
}

void FolderLockListener::Stop() {
    std::lock_guard<std::mutex> guard(state_->stopping);
    if (!state_->thread.joinable()) {
        return;
    }
    const uint64_t one = 1;
    while (write(state_->stop.get(), &one, sizeof(one)) < 0 && errno == EINTR) {
    }
    state_->thread.join();
}

bool CallFolderLockHolder(const std::string& folder, uint32_t milliseconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    FolderLockCallAddress address;
    const Descriptor opened(open(ToNativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!AddressOfFolder(opened.get(), &address)) {
        return false;
    }
    const Descriptor call(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (call.get() < 0 ||
        connect(call.get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 ||
        !PeerIsThisUser(call.get())) {
        return false;
    }
    if (send(call.get(), kFolderLockCallRequest.data(), kFolderLockCallRequest.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(kFolderLockCallRequest.size())) {
        return false;
    }
    return ReceiveBefore(call.get(), kFolderLockCallAnswer.size(), deadline, -1) == kFolderLockCallAnswer;
}

}  // namespace plat
