// The curl download job against the loopback server: states, both notification messages, the
// size check, the placing of the file, stalls and reuse of one job.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/AutoDownload_Curl.h"
#include "engine/core/CurlGlobal.h"
#include "platform/base/Clock.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/server/LoopbackServer.h"
#include "tests/support/DownloadJobTest.h"
#include "tests/support/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::ContentLengthMode;
using velmora::test::DownloadJobTest;
using velmora::test::FaultRule;
using velmora::test::ReadWholeFile;
using velmora::test::WriteSandboxFile;

// Handed to the job at the start and expected back as wParam of its notices.
constexpr int kUserValue = 3;

using Notice = velmora::test::DownloadNotice;

// A message-only window on the test thread; the job runs on that thread too, so every send is a
// direct call and the notices arrive in order.
class DownloadTest : public DownloadJobTest {
protected:
    void Serve(const std::string& name, const std::string& content) {
        WriteSandboxFile("site/" + name, content);
    }

    // Runs one transfer to its end and returns the state it ended in. The local path is relative
    // to the sandbox's "work" folder, where the tests then look for the file.
    uint32_t Download(const std::string& path, const std::string& localPath) {
        return RunDownload(job_, server_->Url(path), localPath, kUserValue);
    }

    CAutoDownload_Curl job_;
};

// Each row sets one server rule and tells what must be left behind. Only a finished download
// places the local file and drops the temporary one; a failed or mismatched one does the reverse.
// A response code of 0 in the table means that the code is not checked.
TEST_F(DownloadTest, ServerRepliesEndInTheirStates) {
    const std::string body(300000, 'b');
    Serve("file.bin", body);
    struct Case {
        const char* name;
        FaultRule rule;
        uint32_t state;
        int responseCode;
        bool localWritten;
        bool tempKept;
    } cases[] = {
        {"200", FaultRule{}, DOWNLOAD_DONE, 200, true, false},
        {"404", FaultRule{.status = 404}, DOWNLOAD_FAILED, 404, false, true},
        {"no content length", FaultRule{.contentLength = ContentLengthMode::Omitted}, DOWNLOAD_SIZE_MISMATCH,
         200, false, true},
        {"closed early", FaultRule{.closeAfterBytes = 1000}, DOWNLOAD_FAILED, 0, false, true},
        {"redirect followed", FaultRule{.redirectTo = "/file.bin"}, DOWNLOAD_DONE, 200, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the file of an earlier successful row would make a failed one look as if
        // it had written.
        fs::remove("local.bin");
        notify_->notices.clear();
        // The redirect rule sits on another path, because a rule sending /file.bin to itself would
        // never reach the body.
        const std::string path = c.rule.redirectTo.empty() ? "/file.bin" : "/moved.bin";
        server_->ClearRules();
        server_->SetRule(path, c.rule);
        EXPECT_EQ(Download(path, "local.bin"), c.state);
        EXPECT_EQ(job_.m_responseCode == c.responseCode || c.responseCode == 0, true) << job_.m_responseCode;
        // The full list is compared, so an extra, repeated or missing state change fails as well
        // as a wrong final state.
        EXPECT_EQ(notify_->States(), (std::vector<uint32_t>{DOWNLOAD_READY, DOWNLOAD_RUNNING, c.state}));
        EXPECT_EQ(fs::exists("local.bin"), c.localWritten);
        if (c.localWritten) {
            EXPECT_EQ(ReadWholeFile("local.bin"), body);
        }
        // The temporary name takes the local name without its extension: local.bin becomes
        // ~Ko.temp.local.
        EXPECT_EQ(fs::exists("temp_d/~Ko.temp.local"), c.tempKept);
        for (const Notice& notice : notify_->notices) {
            EXPECT_EQ(notice.wParam, static_cast<plat::WPARAM>(kUserValue));
        }
        job_.Reset();
        EXPECT_EQ(job_.GetState(), DOWNLOAD_IDLE);
    }
    // An omitted length is logged as -1. All 300000 bytes arrived, yet the download does not count
    // as done, because there was no announced size to compare them with.
    EXPECT_NE(ReadWholeFile("Launch.log").find("file len not mate httpLen = -1,downedlen = 300000"),
              std::string::npos);
}

// The limit has to hold whether the size is known beforehand or shows only as the bytes come in,
// hence the chunked row and the one without a length. The limit is set once and stays in force for
// all three downloads.
TEST_F(DownloadTest, ATransferPastTheSizeLimitFailsAtOnce) {
    const std::string body(3 * 1024 * 1024, 's');
    Serve("big.bin", body);
    struct Case {
        const char* name;
        FaultRule rule;
    } cases[] = {
        {"announced length", FaultRule{}},
        {"chunked", FaultRule{.chunked = true}},
        {"no content length", FaultRule{.contentLength = ContentLengthMode::Omitted}},
    };
    job_.SetSizeLimit(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_->ClearRules();
        server_->SetRule("/big.bin", c.rule);
        EXPECT_EQ(Download("/big.bin", "local.bin"), static_cast<uint32_t>(DOWNLOAD_FAILED));
        EXPECT_FALSE(fs::exists("local.bin"));
        // Stopped at the first block past the limit, not after the whole body.
        EXPECT_LT(fs::file_size("temp_d/~Ko.temp.local"), 1024u * 1024u);
    }
    server_->ClearRules();
    // A body of exactly the limit passes: the limit is the largest size allowed, not the first one
    // refused.
    job_.SetSizeLimit(static_cast<int64_t>(body.size()));
    EXPECT_EQ(Download("/big.bin", "local.bin"), static_cast<uint32_t>(DOWNLOAD_DONE));
    job_.SetSizeLimit(CAutoDownload_Curl::kNoSizeLimit);
    EXPECT_EQ(Download("/big.bin", "other.bin"), static_cast<uint32_t>(DOWNLOAD_DONE));
}

TEST_F(DownloadTest, ProgressReportsTheTransfer) {
    Serve("big.bin", std::string(4 << 20, 'p'));
    ASSERT_EQ(Download("/big.bin", "big.bin"), DOWNLOAD_DONE);
    const auto progress = notify_->Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(progress.front().progressKnown);
    EXPECT_EQ(progress.front().total, 4 << 20);
    EXPECT_GT(progress.front().done, 0);
    for (const Notice& notice : progress) {
        EXPECT_EQ(notice.state, DOWNLOAD_RUNNING);
        EXPECT_LE(notice.done, notice.total);
    }
    // The real clock runs here, so no exact speed can be expected; the next test fixes the clock
    // to check the number.
    EXPECT_GE(job_.GetSpeed(), 0);
}

// On a test clock that moves 2 s between notices, every notice after the first carries a fresh
// sample, and the speed is exactly the bytes since the previous sample over those 2 s.
TEST_F(DownloadTest, SpeedIsTheBytesSinceTheLastSampleOverItsTime) {
    Serve("big.bin", std::string(4 << 20, 'p'));
    // A pause after the first megabyte: the body cannot come in one piece, so some sample gains.
    FaultRule pause;
    pause.stallAfterBytes = 1 << 20;
    pause.stallFor = std::chrono::milliseconds(100);
    server_->SetRule("/big.bin", pause);
    // The clock is a local object installed for the whole process, so it has to be taken out again
    // before this test returns.
    plat::ManualClock clock(50000);
    plat::InstallClock(&clock);
    // -1 stands for "no sample yet", since 0 could be a real byte count.
    int64_t previousDone = -1;
    int notices = 0;
    int nonZero = 0;
    notify_->onNotice = [&](CAutoDownload& job, const Notice& notice) {
        if (notice.message != WM_DOWNLOAD_PROGRESS) {
            return;
        }
        int64_t total = 0, done = 0;
        ASSERT_TRUE(job.GetProgress(&total, &done));
        if (previousDone < 0) {
            EXPECT_EQ(job.GetSpeed(), 0);  // one sample gives no speed yet
        } else {
            // With 1048576 bytes at the last sample and 3145728 now, the gain of 2097152 over 2 s
            // gives 1048576 bytes a second. The division drops any half byte.
            EXPECT_EQ(job.GetSpeed(), static_cast<int>((done - previousDone) / 2)) << "at " << done;
            nonZero += job.GetSpeed() > 0 ? 1 : 0;
        }
        previousDone = done;
        ++notices;
        // Moved only after the checks, so the next notice finds the clock exactly 2000 ms past
        // this sample.
        clock.Advance(2000);
    };
    const uint32_t state = Download("/big.bin", "big.bin");
    // Done before the ASSERT below, which returns from the test on failure and would leave the
    // destroyed clock installed.
    plat::InstallClock(nullptr);
    ASSERT_EQ(state, DOWNLOAD_DONE);
    // Two notices are the least that exercise the speed formula, and one non-zero speed shows that
    // it was not compared on zeros alone.
    EXPECT_GE(notices, 2);
    EXPECT_GE(nonZero, 1);
}

// An announced length of 0 is a complete download, unlike a missing length. The old content must
// give way to an empty file, and with no bytes to count no progress notice is sent.
TEST_F(DownloadTest, EmptyBodyWithLengthZeroIsDoneWithoutProgress) {
    Serve("empty.bin", "");
    WriteSandboxFile("work/empty.bin", "old content");
    EXPECT_EQ(Download("/empty.bin", "empty.bin"), DOWNLOAD_DONE);
    EXPECT_EQ(ReadWholeFile("empty.bin"), "");
    EXPECT_TRUE(notify_->Progress().empty());
}

// The target has lost its write permission and is named with a backslash, yet must be found in
// "sub" and replaced. The temporary file is named after the target alone, without its folder.
TEST_F(DownloadTest, ReadOnlyTargetIsReplaced) {
    Serve("file.bin", "fresh");
    const auto local = WriteSandboxFile("work/sub/target.dat", "stale");
    fs::permissions(local, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(Download("/file.bin", "sub\\target.dat"), DOWNLOAD_DONE);
    EXPECT_EQ(ReadWholeFile(local), "fresh");
    EXPECT_FALSE(fs::exists("temp_d/~Ko.temp.target"));
}

// The transfer itself succeeds but the target folder does not exist, and the job does not create
// it. This has its own state, and the temporary file is removed, whereas a failed transfer keeps
// it.
TEST_F(DownloadTest, UnplaceableFileIsACopyFailureAndTheTemporaryFileGoes) {
    Serve("file.bin", "data");
    EXPECT_EQ(Download("/file.bin", "no\\such\\folder\\x.bin"), DOWNLOAD_COPY_FAILED);
    EXPECT_FALSE(fs::exists("temp_d/~Ko.temp.x"));
    // Matched to the letter, the "222" included; only the error code that follows may vary.
    EXPECT_THAT(
        ReadWholeFile("Launch.log"),
        testing::HasSubstr("FILE =AutoDownload_Curl, Line =222,DownFile Error MoveFile Error ErrorCode ="));
}

TEST_F(DownloadTest, StallTripsTheLowSpeedLimit) {
    Serve("slow.bin", std::string(100000, 's'));
    server_->SetRule("/slow.bin", FaultRule{.stallAfterBytes = 1000});
    job_.SetLowSpeedLimit(1, 500);
    EXPECT_EQ(Download("/slow.bin", "slow.bin"), DOWNLOAD_FAILED);
    EXPECT_FALSE(fs::exists("slow.bin"));
    // Released only after the download has ended, so the failure above cannot come from the server
    // letting go.
    server_->ReleaseStalls();
}

// The first file is the larger one, 3145728 bytes against 1048576, so a count left over from it
// would exceed the second file's total. The first progress notice is the one checked, since
// leftovers would show there.
TEST_F(DownloadTest, SecondDownloadReportsOnlyItsOwnCounts) {
    Serve("first.bin", std::string(3 << 20, '1'));
    Serve("second.bin", std::string(1 << 20, '2'));
    ASSERT_EQ(Download("/first.bin", "first.bin"), DOWNLOAD_DONE);
    job_.Reset();
    notify_->notices.clear();
    ASSERT_EQ(Download("/second.bin", "second.bin"), DOWNLOAD_DONE);
    const auto progress = notify_->Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().total, 1 << 20);
    EXPECT_LE(progress.front().done, 1 << 20);
    EXPECT_EQ(ReadWholeFile("second.bin"), std::string(1 << 20, '2'));
}

TEST_F(DownloadTest, StartRefusesWhileBusyAndFailsOnBadArguments) {
    Serve("big.bin", std::string(2 << 20, 'p'));
    bool refused = false;
    notify_->onNotice = [&](CAutoDownload& job, const Notice& notice) {
        if (notice.message == WM_DOWNLOAD_PROGRESS && !refused) {
            // Called from inside the handler, while the first transfer is still running. The
            // refusal must not disturb that transfer, which is expected to end as done.
            refused = !job.Start(server_->Url("/big.bin").c_str(), "other.bin", notify_->Handle(), 9);
        }
    };
    EXPECT_EQ(Download("/big.bin", "big.bin"), DOWNLOAD_DONE);
    EXPECT_TRUE(refused);
    notify_->onNotice = nullptr;

    struct Case {
        const char* url;
        const char* local;
    } cases[] = {
        {"", "x.bin"}, {nullptr, "x.bin"}, {"http://127.0.0.1:1/x", ""}, {"http://127.0.0.1:1/x", nullptr}};
    for (const Case& c : cases) {
        EXPECT_FALSE(job_.Start(c.url, c.local, notify_->Handle(), 1));
        EXPECT_EQ(job_.GetState(), DOWNLOAD_START_FAILED);
    }
    // Good arguments fail as well once the folder for temporary files is gone: Start does not make
    // it again and reports the failure at once.
    fs::remove_all("temp_d");
    EXPECT_FALSE(job_.Start(server_->Url("/big.bin").c_str(), "big.bin", notify_->Handle(), 1));
    EXPECT_EQ(job_.GetState(), DOWNLOAD_START_FAILED);
}

TEST_F(DownloadTest, StopAbortsATransferAndAnIdleStopSendsNothing) {
    job_.Stop();
    EXPECT_TRUE(notify_->notices.empty());

    Serve("big.bin", std::string(8 << 20, 'p'));
    // Stops the job from within its own notification. The transfer then ends as failed, without a
    // state of its own for a stop, and places no file.
    notify_->onNotice = [](CAutoDownload& job, const Notice& notice) {
        if (notice.message == WM_DOWNLOAD_PROGRESS) {
            job.Stop();
        }
    };
    EXPECT_EQ(Download("/big.bin", "big.bin"), DOWNLOAD_FAILED);
    EXPECT_FALSE(fs::exists("big.bin"));
    // The -1 shows whether GetProgress writes on failure: after Reset it must return false and
    // leave the caller's value alone.
    int64_t total = -1;
    int64_t done = -1;
    job_.Reset();
    EXPECT_FALSE(job_.GetProgress(&total, &done));
    EXPECT_EQ(total, -1);
}

// The inner holder goes away while the outer one still lives, and a job is then created under the
// outer one alone.
TEST(CurlGlobalTest, HoldersShareOneInitialisation) {
    CurlGlobal outer;
    EXPECT_TRUE(outer.Ok());
    {
        CurlGlobal inner;
        EXPECT_TRUE(inner.Ok());
    }
    CAutoDownload_Curl job;
    EXPECT_EQ(job.GetType(), 2);
    EXPECT_EQ(job.GetState(), DOWNLOAD_IDLE);
}

}  // namespace
