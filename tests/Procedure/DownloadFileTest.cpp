// The manager's download operation against the loopback server: the address on the wire and in
// the log, the two passes of three tries, and the free-space check.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "Procedure/ProcedureManager.h"
#include "Procedure/ProcedureTypes.h"
#include "launcher/messagebox/WQMsgBox.h"
#include "tests/Procedure/ProcedureTestSupport.h"
#include "tests/fixtures/server/LoopbackServer.h"

namespace {

using velmora::test::LoopbackServer;
using velmora::test::ReadWorkFile;
using velmora::test::WriteWorkFile;

// Gives each test a running server over the folder "srv", which holds one file of 7 bytes, and a
// manager of its own. The paths are relative, so the tests work in the current folder. The blank
// and the hyphen in the file's path are there for the encoding test.
class DownloadFileTest : public testing::Test {
protected:
    void SetUp() override {
        WriteWorkFile("srv/dir a/b-c.bin", "payload");
        server_ = std::make_unique<LoopbackServer>("srv");
        // A fatal failure here makes the framework skip the test's body, so no test runs without a
        // server.
        ASSERT_NE(server_->Start(), 0);
        manager_.Init(nullptr, ShowMsgBox);
    }

    // Reads the whole log again at each call, so counts add up over a test; that is why a second
    // download in one test uses another target name. A dot does not match a line end, which keeps
    // a pattern such as ".*" within one line.
    int CountInLog(const std::string& pattern) {
        const std::string log = ReadWorkFile("Launch.log");
        const std::regex expression(pattern);
        return static_cast<int>(
            std::distance(std::sregex_iterator(log.begin(), log.end(), expression), std::sregex_iterator()));
    }

    // Declared before the manager and so destroyed after it: the server object outlives the
    // manager.
    std::unique_ptr<LoopbackServer> server_;
    ProcedureManager manager_;
};

TEST_F(DownloadFileTest, SendsTheEncodedAddressAndLogsTheReadableOne) {
    const std::string url = server_->BaseUrl() + "/dir a\\b-c.bin";
    ASSERT_TRUE(manager_.DownloadFile(url.c_str(), "got.bin", PROC_GAME_PATCH));
    EXPECT_EQ(ReadWorkFile("got.bin"), "payload");

    const auto requests = server_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The backslash arrives as "/", the blank as "%20", the hyphen as "%2D" and the "=" after
    // "rand" as "%3D". The log line checked next must show the same address with none of these
    // encoded.
    EXPECT_TRUE(std::regex_match(requests[0].target, std::regex("/dir%20a/b%2Dc\\.bin\\?rand%3D[0-9]+")))
        << requests[0].target;
    EXPECT_EQ(
        CountInLog("start file download: Curl got\\.bin <-- http://127\\.0\\.0\\.1:[0-9]+/dir a/b-c\\.bin"
                   "\\?rand=[0-9]+ "),
        1);
    EXPECT_EQ(CountInLog("start file download success : 3 got\\.bin <-- "), 1);
}

TEST_F(DownloadFileTest, EmptyAddressFailsWithoutAnyTrace) {
    EXPECT_FALSE(manager_.DownloadFile("", "got.bin", PROC_GAME_PATCH));
    EXPECT_FALSE(manager_.DownloadFile(nullptr, "got.bin", PROC_GAME_PATCH));
    // Neither the temporary folder nor the log may appear, so the refusal has to come before any
    // set-up work. The check needs a working folder that holds neither beforehand.
    EXPECT_FALSE(std::filesystem::exists("temp_d"));
    EXPECT_FALSE(std::filesystem::exists("Launch.log"));
    EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(DownloadFileTest, FailingFileTakesTwoPassesOfThreeTriesAndKeepsTheSelector) {
    const std::string missing = server_->BaseUrl() + "/missing.bin";
    EXPECT_FALSE(manager_.DownloadFile(missing.c_str(), "got.bin", PROC_GAME_REPAIR));
    // Two passes of three tries make six requests, and the log splits them into three under "Curl"
    // and three under "Ant". The failure line below is expected once for the whole call, not once
    // per pass.
    EXPECT_EQ(server_->Requests().size(), 6u);
    EXPECT_EQ(CountInLog("start file download: Curl got\\.bin"), 3);
    EXPECT_EQ(CountInLog("start file download: Ant got\\.bin"), 3);
    EXPECT_EQ(
        CountInLog("start file download fail: 2 got\\.bin <-- .*rand%3D[0-9]+ ResponseCode =404, State = "),
        1);
    EXPECT_FALSE(std::filesystem::exists("got.bin"));

    // Both passes flipped the selector: the next call starts with "Curl" again.
    const std::string present = server_->BaseUrl() + "/dir a/b-c.bin";
    ASSERT_TRUE(manager_.DownloadFile(present.c_str(), "next.bin", PROC_GAME_REPAIR));
    // Had the failed call flipped the selector an odd number of times, this download would have
    // started with "Ant".
    EXPECT_EQ(CountInLog("start file download: Curl next\\.bin"), 1);
    EXPECT_EQ(CountInLog("start file download: Ant next\\.bin"), 0);
}

TEST_F(DownloadFileTest, TooLittleFreeSpaceAsksNothingOfTheServer) {
    struct Row {
        int64_t freeSpace;
        bool downloads;
    };
    // The limit itself is enough: 2147483648 bytes pass and one byte less is refused.
    const Row rows[] = {
        {2147483647LL, false},  // one byte short of 2 GiB
        {0, false},
        {2147483648LL, true},
        {-1, true},  // the volume could not be asked: no check
    };
    const std::string url = server_->BaseUrl() + "/dir a/b-c.bin";
    for (const Row& row : rows) {
        // Dropped per row, so that the check for requests below sees this row's download alone.
        server_->ClearRequests();
        manager_.SetFreeSpaceQuery([&row](const std::string&) { return row.freeSpace; });
        velmora::test::BoxWatcher boxes(1);
        EXPECT_EQ(manager_.DownloadFile(url.c_str(), "got.bin", PROC_GAME_INSTALL), row.downloads)
            << row.freeSpace;
        EXPECT_EQ(server_->Requests().empty(), !row.downloads) << row.freeSpace;
        // A refusal shows exactly one message box; a download shows none.
        EXPECT_EQ(boxes.Count(), row.downloads ? 0 : 1) << row.freeSpace;
    }
}

TEST_F(DownloadFileTest, TransfersPastTheExpectedOrTheFixedSizeFail) {
    const std::string url = server_->BaseUrl() + "/dir a/b-c.bin";  // "payload", 7 bytes
    // An expected size of 6 is one byte too small for the payload and must fail without leaving
    // the target file; the exact size, 7, passes.
    EXPECT_FALSE(manager_.DownloadFile(url.c_str(), "got.bin", PROC_GAME_REPAIR, 6));
    EXPECT_FALSE(std::filesystem::exists("got.bin"));
    ASSERT_TRUE(manager_.DownloadFile(url.c_str(), "got.bin", PROC_GAME_REPAIR, 7));
    EXPECT_EQ(ReadWorkFile("got.bin"), "payload");

    // A file whose size the caller does not know is one of the small texts.
    WriteWorkFile("srv/huge.ini", std::string(static_cast<size_t>(kUnknownSizeDownloadLimit) + 1, ';'));
    const std::string huge = server_->BaseUrl() + "/huge.ini";
    // No size is given here, so the fixed limit applies, and the file is one byte over it.
    EXPECT_FALSE(manager_.DownloadFile(huge.c_str(), "huge.ini", PROC_GAME_PATCH));
    EXPECT_FALSE(std::filesystem::exists("huge.ini"));
}

}  // namespace
