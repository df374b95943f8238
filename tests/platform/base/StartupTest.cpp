/*
 * Starts a helper program in several ways and checks what it reports about itself: argument text,
 * session, folder and program path. RunHelper collects the output of a run it waits for, while a
 * ReportPipe receives the report of a process the test does not wait for. Parse then splits that
 * report into its fields. The pipe has to exist before the helper starts, because its path goes on
 * the command line.
 */
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/base/Text.h"
#include "tests/support/Sandbox.h"

using namespace plat;
namespace fs = std::filesystem;
using velmora::test::SandboxDir;

namespace {
const std::string kHelper = HELPER_PROGRAM;

std::string RunHelper(const std::string& line) {
    std::string output;
    // Starts at a value other than 0, so a run that never fills it in fails the check below.
    uint32_t exitCode = 99;
    EXPECT_TRUE(RunHidden(line, 20000, output, &exitCode)) << line;
    EXPECT_EQ(exitCode, 0u) << line;
    return output;
}

// A FIFO the helper's "report" mode writes to; Read() waits for a whole report, bounded.
class ReportPipe {
public:
    ReportPipe() : path_((SandboxDir() / "report.fifo").string()) {
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
        // Without O_NONBLOCK this open would wait for a writer, and none has been started yet.
        // O_CLOEXEC keeps started programs from inheriting the read end.
        fd_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~ReportPipe() { close(fd_); }
    const std::string& path() const { return path_; }

    std::string Read() {
        std::string text;
        bool writerSeen = false;
        for (;;) {
            pollfd entry{fd_, POLLIN, 0};
            // The 20 seconds apply to each poll, so they limit the silence between pieces and not
            // the whole report.
            if (poll(&entry, 1, 20000) <= 0) {
                ADD_FAILURE() << "no report within 20 s";
                return text;
            }
            char buffer[4096];
            // A FIFO without a writer also reads as 0 bytes. That counts as the end only once data
            // has arrived or poll reported a hang-up; EAGAIN and EINTR go round the loop again.
            ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                writerSeen = true;
                text.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 && (writerSeen || (entry.revents & POLLHUP))) {
                return text;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return text;
            }
        }
    }

private:
    std::string path_;
    int fd_ = -1;
};

struct Report {
    bool sessionLeader = false;
    std::string folder;
    std::string program;
    std::string arguments;
};

// Splits at the first three bars only, so the arguments may hold bars themselves: "1|/a|/b|x|y"
// gives folder /a, program /b and arguments x|y. If a bar is missing, the test is marked failed
// and a default report is returned.
Report Parse(const std::string& text) {
    Report report;
    size_t a = text.find('|');
    size_t b = text.find('|', a + 1);
    size_t c = text.find('|', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) {
        ADD_FAILURE() << "bad report: " << text;
        return report;
    }
    report.sessionLeader = text.substr(0, a) == "1";
    report.folder = text.substr(a + 1, b - a - 1);
    report.program = text.substr(b + 1, c - b - 1);
    report.arguments = text.substr(c + 1);
    return report;
}
}  // namespace

TEST(Startup, TheArgumentTextIsEverythingAfterTheProgramName) {
    fs::create_directories("with blank");
    fs::copy_file(kHelper, "with blank/Launch.bin");
    struct Case {
        std::string line;
        std::string arguments;
    };
    // Blanks and tabs between the program name and the first argument are dropped; everything
    // after that stays, including inner quotes and trailing blanks. The brackets the helper prints
    // show where the text ends.
    const Case cases[] = {
        {"\"with blank\\Launch.bin\" argument-text", "argument-text"},
        {"\"with blank\\Launch.bin\"   argument-text -runbin  ", "argument-text -runbin  "},
        {"\"with blank\\Launch.bin\" argument-text \"a  b\" \"\" ", "argument-text \"a  b\" \"\" "},
        {"\"with blank\\Launch.bin\"\targument-text\t-repaire\t", "argument-text\t-repaire\t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunHelper(c.line), "[" + c.arguments + "]") << c.line;
}

TEST(Startup, ADetachedStartRunsInItsOwnSessionAndFolder) {
    fs::create_directories("work folder");
    ReportPipe pipe;
    // The trailing blank is deliberate and must come back in the report. A failed start ends the
    // test here, before Read would wait 20 seconds for nothing.
    ASSERT_TRUE(StartDetachedProcess(QuoteArgument(kHelper) + " report " + QuoteArgument(pipe.path()) + " ",
                                     "work folder"));
    const Report report = Parse(pipe.Read());
    EXPECT_TRUE(report.sessionLeader);
    EXPECT_EQ(report.folder, (fs::current_path() / "work folder").string());
    EXPECT_EQ(report.arguments, "report " + QuoteArgument(pipe.path()) + " ");

    // A missing program and a missing folder must both show in the return value of the start
    // itself.
    EXPECT_FALSE(StartDetachedProcess("missing.exe", ""));
    EXPECT_FALSE(StartDetachedProcess(QuoteArgument(kHelper) + " silent", "no such folder"));
}

TEST(Startup, ACopyOfTheOwnProgramStartsFromThePrivateTemporaryFolder) {
    ReportPipe pipe;
    // This run ends on its own; the report comes from the copy it started, hence the pipe. Unlike
    // a detached start, the copy does not lead a session.
    RunHelper(QuoteArgument(kHelper) + " copy-self " + QuoteArgument(pipe.path()));
    const Report report = Parse(pipe.Read());
    const std::string copy = ToNativePath(GetTempFolder() + "velmora un/~un.bin");
    EXPECT_EQ(report.program, copy);
    EXPECT_FALSE(report.sessionLeader);
    EXPECT_EQ(report.arguments, "report " + QuoteArgument(pipe.path()));
    struct stat st {};
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    // Comparing with the full mask requires the execute bit for owner, group and others, not just
    // one of them.
    EXPECT_EQ(st.st_mode & 0111, 0111u);
}
