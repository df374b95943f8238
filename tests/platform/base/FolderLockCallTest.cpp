// Calls to the holder of a folder's lock: found by the folder itself however its path is spelt,
// answered only when the holder says so and only while it listens, by another process as well,
// never held up for long by a caller that says nothing or too much, and never made or answered
// by another user.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/base/FolderLock.h"
#include "platform/base/FolderLockCall.h"
#include "platform/base/Process.h"
#include "platform/base/internal/FolderLockCallAddress.h"
#include "tests/support/Sandbox.h"

using namespace plat;
namespace fs = std::filesystem;
using velmora::test::ReadWholeFile;

namespace {

const std::string kHelper = HELPER_PROGRAM;
// Long enough for a loaded machine; a call that is not answered ends well before it.
constexpr uint32_t kCallMilliseconds = 10000;
using Clock = std::chrono::steady_clock;

std::unique_ptr<FolderLock> TakeLock(const std::string& folder) {
    fs::create_directories(folder);
    std::unique_ptr<FolderLock> lock;
    EXPECT_EQ(TakeFolderLock(folder, &lock), FolderLockResult::kTaken);
    return lock;
}

size_t ThreadCount() {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// The address the holder of `folder`'s lock listens at for `userId`.
detail::FolderLockCallAddress AddressOf(const std::string& folder, uid_t userId) {
    struct stat st {};
    EXPECT_EQ(stat(folder.c_str(), &st), 0);
    return detail::FolderLockCallAddressOf(st.st_dev, st.st_ino, userId);
}

// A connection to the listener of `folder`, made by hand; -1 when nobody listens.
int ConnectByHand(const detail::FolderLockCallAddress& address) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What the listener sent back before it closed (at most `seconds` waited).
std::string ReadToEnd(int fd, int seconds) {
    timeval limit{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    std::string received;
    char buffer[64];
    ssize_t count;
    while ((count = recv(fd, buffer, sizeof(buffer), 0)) > 0) {
        received.append(buffer, static_cast<size_t>(count));
    }
    return received;
}

TEST(FolderLockCall, TheHolderIsFoundByTheFolderItselfAndAnswersWhenItSaysSo) {
    std::unique_ptr<FolderLock> lock = TakeLock("launcher");
    fs::create_directories("other");
    fs::create_directory_symlink(fs::absolute("launcher"), "link");
    std::atomic<int> calls{0};
    std::atomic<bool> answer{true};
    FolderLockListener listener(*lock, [&] {
        ++calls;
        return answer.load();
    });
    const struct {
        const char* folder;
        bool reached;
    } rows[] = {
        {"launcher", true}, {"./launcher/", true}, {"link", true}, {"other", false}, {"missing", false}};
    for (const auto& row : rows) {
        const int before = calls;
        EXPECT_EQ(CallFolderLockHolder(row.folder, kCallMilliseconds), row.reached) << row.folder;
        EXPECT_EQ(calls - before, row.reached ? 1 : 0) << row.folder;
    }

    // A holder that cannot do what it is called for (no window yet) says nothing: the caller
    // learns it when the listener lets go, without waiting for its time to pass.
    answer = false;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(CallFolderLockHolder("launcher", kCallMilliseconds));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kCallMilliseconds / 2));
    EXPECT_EQ(calls, 4);
}

TEST(FolderLockCall, AStoppedListenerLeavesNoThreadAndNobodyAnswers) {
    std::unique_ptr<FolderLock> lock = TakeLock("launcher");
    const size_t threadsBefore = ThreadCount();
    int calls = 0;
    {
        FolderLockListener listener(*lock, [&calls] { return ++calls > 0; });
        EXPECT_TRUE(CallFolderLockHolder("launcher", kCallMilliseconds));
        listener.Stop();
        EXPECT_EQ(ThreadCount(), threadsBefore);
        EXPECT_FALSE(CallFolderLockHolder("launcher", kCallMilliseconds));
        listener.Stop();  // the window closed, and then its run ended
    }
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(CallFolderLockHolder("launcher", kCallMilliseconds));
}

TEST(FolderLockCall, AListenerWhoseAddressIsTakenGetsItOnceTheOtherHasStopped) {
    std::unique_ptr<FolderLock> lock = TakeLock("launcher");
    // A second holder of the same folder: a restarted launcher whose predecessor still listens.
    FolderLock sameFolder(open("launcher", O_RDONLY | O_DIRECTORY | O_CLOEXEC), -1);
    std::atomic<int> earlierCalls{0};
    std::atomic<int> laterCalls{0};
    FolderLockListener earlier(*lock, [&] { return ++earlierCalls > 0; });
    FolderLockListener later(sameFolder, [&] { return ++laterCalls > 0; });
    EXPECT_TRUE(CallFolderLockHolder("launcher", kCallMilliseconds));
    EXPECT_EQ(earlierCalls, 1);
    earlier.Stop();
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (!CallFolderLockHolder("launcher", kCallMilliseconds) && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(laterCalls, 1);
    EXPECT_EQ(earlierCalls, 1);
}

TEST(FolderLockCall, ACallerThatSaysNothingOrSomethingElseHoldsNobodyUp) {
    std::unique_ptr<FolderLock> lock = TakeLock("launcher");
    std::atomic<int> calls{0};
    FolderLockListener listener(*lock, [&calls] { return ++calls > 0; });
    const detail::FolderLockCallAddress address = AddressOf("launcher", geteuid());
    const std::string request(detail::kFolderLockCallRequest);
    const struct {
        const char* name;
        std::string sent;
        bool answered;
    } rows[] = {
        {"the request and more", request + "and then some more text\n", true},
        {"another text of the same length", std::string(request.size(), 'x'), false},
        {"the request cut short", request.substr(0, request.size() - 1), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int before = calls;
        const int fd = ConnectByHand(address);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, row.sent.data(), row.sent.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(row.sent.size()));
        shutdown(fd, SHUT_WR);
        EXPECT_EQ(ReadToEnd(fd, 10), row.answered ? std::string(detail::kFolderLockCallAnswer) : "");
        EXPECT_EQ(calls - before, row.answered ? 1 : 0);
        close(fd);
    }
    // One that connects and says nothing, and keeps its end open: the next caller is answered
    // within its time all the same.
    const int silent = ConnectByHand(address);
    ASSERT_GE(silent, 0);
    EXPECT_TRUE(CallFolderLockHolder("launcher", 5000));
    close(silent);
}

TEST(FolderLockCall, AnotherProcessAnswersWhileItHoldsTheFolder) {
    fs::create_directories("launcher");
    ASSERT_TRUE(StartDetachedProcess(QuoteArgument(kHelper) + " answer launcher window release", ""));
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (!fs::exists("window") && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(ReadWholeFile("window"), "listening");
    EXPECT_TRUE(CallFolderLockHolder("launcher", kCallMilliseconds));
    EXPECT_EQ(ReadWholeFile("window.calls"), "called\n");

    std::ofstream("release") << "go";
    std::unique_ptr<FolderLock> lock;
    while (TakeFolderLock("launcher", &lock) != FolderLockResult::kTaken && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(lock, nullptr) << "the helper has not ended";
    EXPECT_FALSE(CallFolderLockHolder("launcher", kCallMilliseconds));
    EXPECT_EQ(ReadWholeFile("window.calls"), "called\n");
}

constexpr uid_t kStranger = 65534;

// Runs `work` in a child process as the stranger; its exit code (-1 when it could not run).
int RunAsStranger(int (*work)(const detail::FolderLockCallAddress&),
                  const detail::FolderLockCallAddress& address) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(setresgid(kStranger, kStranger, kStranger) == 0 &&
                      setresuid(kStranger, kStranger, kStranger) == 0
                  ? work(address)
                  : 100);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(FolderLockCall, AStrangerCanNeitherCallNorAnswer) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can play another user";
    }
    std::unique_ptr<FolderLock> lock = TakeLock("launcher");
    const detail::FolderLockCallAddress ours = AddressOf("launcher", geteuid());
    {
        std::atomic<int> calls{0};
        FolderLockListener listener(*lock, [&calls] { return ++calls > 0; });
        // The stranger knows the address and the request: it is let go unheard (0), not answered (1).
        const int status = RunAsStranger(
            [](const detail::FolderLockCallAddress& address) {
                const int fd = ConnectByHand(address);
                if (fd < 0) {
                    return 2;
                }
                send(fd, detail::kFolderLockCallRequest.data(), detail::kFolderLockCallRequest.size(),
                     MSG_NOSIGNAL);
                char answer[64];
                return recv(fd, answer, sizeof(answer), 0) > 0 ? 1 : 0;
            },
            ours);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(calls, 0);
    }

    // The stranger took our address before us and answers whatever it is sent: it is not believed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t squatter = fork();
    if (squatter == 0) {
        close(ready[0]);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool listening = setresgid(kStranger, kStranger, kStranger) == 0 &&
                               setresuid(kStranger, kStranger, kStranger) == 0 &&
                               bind(fd, reinterpret_cast<const sockaddr*>(&ours.address), ours.length) == 0 &&
                               listen(fd, 4) == 0;
        const char said = listening ? 'y' : 'n';
        if (write(ready[1], &said, 1) != 1 || !listening) {
            _exit(2);
        }
        while (true) {
            const int caller = accept(fd, nullptr, nullptr);
            send(caller, detail::kFolderLockCallAnswer.data(), detail::kFolderLockCallAnswer.size(),
                 MSG_NOSIGNAL);
            close(caller);
        }
    }
    close(ready[1]);
    char said = 'n';
    EXPECT_EQ(read(ready[0], &said, 1), 1);
    close(ready[0]);
    EXPECT_EQ(said, 'y');
    EXPECT_FALSE(CallFolderLockHolder("launcher", kCallMilliseconds));
    kill(squatter, SIGKILL);
    waitpid(squatter, nullptr, 0);
}

}  // namespace
