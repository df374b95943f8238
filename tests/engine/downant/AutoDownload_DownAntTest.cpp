// The alternative download job against the loopback server: states and notifications, the
// placing of the file, failures that delete an older file, stop and shut-down during a stalled
// body, and the calls that must never leave Wait blocked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/downant/AutoDownload_DownAnt.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/server/LoopbackServer.h"
#include "tests/support/DownloadJobTest.h"
#include "tests/support/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ElementsAre;
using velmora::test::ContentLengthMode;
using velmora::test::DownloadJobTest;
using velmora::test::FaultRule;
using velmora::test::ReadWholeFile;
using velmora::test::WriteSandboxFile;

// Drives a real CAutoDownload_DownAnt through Start, Run, Wait and Reset against a loopback server
// that can stall, cut, redirect or misstate a reply. A test plants files under site and work, sets
// a FaultRule before the try begins, and afterwards compares the job's state, the recorded notices
// and the files on disk. Start only prepares a try, Run sets it going on the engine thread, and
// Wait reports its end once. The tests keep to that order except where they probe what happens
// when it is broken.
constexpr int kUserValue = 5;
constexpr const char* kOldContent = "the good older copy";

using Notice = velmora::test::DownloadNotice;

// The i / 251 term makes blocks differ. With i * 7 alone the bytes would repeat every 256, and a
// lost or doubled 4096-byte block would go unseen in the middle of the body. With it, byte 0 is 0
// and byte 4096 is 16.
std::string Body(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        body[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return body;
}

// The notify window lives on the test thread, which is also the owner's thread: sends from the
// owner's calls are direct, the engine thread's sends are served while Wait pumps.
class DownAntJobTest : public DownloadJobTest {
protected:
    void SetUp() override {
        DownloadJobTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before a job is made.
        if (HasFatalFailure()) {
            return;
        }
        job_ = std::make_unique<CAutoDownload_DownAnt>();
    }

    void TearDown() override {
        // The job goes first: its destructor joins the engine thread, which may still be using
        // what the base fixture set up.
        job_.reset();
        DownloadJobTest::TearDown();
    }

    // One try as the owner makes it: Start, Run, Wait, GetState.
    uint32_t Download(const std::string& url, const std::string& localPath) {
        return RunDownload(*job_, url, localPath, kUserValue);
    }

    // Counts the states whose class is at or above DOWNLOAD_CLASS_SUCCESS, so successes and
    // failures alike. READY, RUNNING and the IDLE sent by Reset stay out, which is why the tests
    // can call Reset before they count.
    size_t FinalNotices() const {
        size_t count = 0;
        for (uint32_t state : notify_->States()) {
            count += DownloadStateClassOf(state) >= DOWNLOAD_CLASS_SUCCESS ? 1 : 0;
        }
        return count;
    }

    // Made anew for each test. It is null after a test that destroys the job itself, and the reset
    // in TearDown then does nothing.
    std::unique_ptr<CAutoDownload_DownAnt> job_;
};

TEST_F(DownAntJobTest, DownloadsToDoneWithItsNotifications) {
    const std::string body = Body(300000);
    WriteSandboxFile("site/data/pack.zip", body);
    // An older copy is already in place, so the try has to replace it rather than merely create a
    // file.
    WriteSandboxFile("work/out/pack.zip", kOldContent);

    EXPECT_EQ(Download(server_->Url("/data/pack.zip"), "out/pack.zip"), DOWNLOAD_DONE);

    EXPECT_THAT(notify_->States(), ElementsAre(DOWNLOAD_READY, DOWNLOAD_RUNNING, DOWNLOAD_DONE));
    EXPECT_TRUE(ReadWholeFile("out/pack.zip") == body) << "content of "
                                                       << "out/pack.zip";
    // The part is named after the local file without its extension, and a finished try must not
    // leave it behind.
    EXPECT_FALSE(fs::exists("temp_d/~Ko.temp.pack.0"));
    std::vector<Notice> progress;
    for (const Notice& notice : notify_->notices) {
        EXPECT_EQ(notice.wParam, static_cast<plat::WPARAM>(kUserValue));
        if (notice.message == WM_DOWNLOAD_PROGRESS) {
            progress.push_back(notice);
        }
    }
    // An ASSERT, because front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(progress.empty());
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_TRUE(progress[i].progressKnown);
        EXPECT_EQ(progress[i].total, static_cast<int64_t>(body.size()));
        EXPECT_LE(progress[i].done, progress[i].total);
        EXPECT_TRUE(i == 0 || progress[i].done >= progress[i - 1].done);
        // Counted in blocks of 4096 bytes, one per data event, and held at the total.
        EXPECT_TRUE(progress[i].done % 4096 == 0 || progress[i].done == progress[i].total)
            << progress[i].done;
    }
    // The data event before the first read counts a block too.
    EXPECT_EQ(progress.front().done, 4096);
    // 300000 is no multiple of 4096 (73 blocks make 299008), so this last figure can only come
    // from holding the count at the total.
    EXPECT_EQ(progress.back().done, static_cast<int64_t>(body.size()));
    EXPECT_EQ(job_->GetType(), 0);
    // This job leaves the response code at 0 even though the server has answered.
    EXPECT_EQ(job_->m_responseCode, 0);

    job_->Reset();
    EXPECT_EQ(job_->GetState(), DOWNLOAD_IDLE);
    EXPECT_EQ(notify_->States().back(), DOWNLOAD_IDLE);
    EXPECT_EQ(FinalNotices(), 1u);
    // The -1 is a marker: a refused GetProgress must leave the caller's total untouched.
    int64_t total = -1;
    int64_t done = -1;
    EXPECT_FALSE(job_->GetProgress(&total, &done));
    EXPECT_EQ(total, -1);
}

TEST_F(DownAntJobTest, OneJobServesTryAfterTryWithOneFinalNoticeEach) {
    WriteSandboxFile("site/a.bin", "first");
    WriteSandboxFile("site/b.bin", "second");
    const struct {
        const char* path;
        uint32_t state;
    } tries[] = {{"/a.bin", DOWNLOAD_DONE}, {"/missing.bin", DOWNLOAD_FAILED}, {"/b.bin", DOWNLOAD_DONE}};
    // The failure sits between two successes, so the last try shows that a failed one leaves
    // nothing in the job that blocks the next.
    for (const auto& attempt : tries) {
        notify_->notices.clear();
        EXPECT_EQ(Download(server_->Url(attempt.path), "got.bin"), attempt.state) << attempt.path;
        // Reset comes before the count, so a second final notice sent by it would be caught too.
        job_->Reset();
        EXPECT_EQ(FinalNotices(), 1u) << attempt.path;
    }
    EXPECT_EQ(ReadWholeFile("got.bin"), "second");
}

// One way for a try to fail. Fields left at 0, an empty optional or nullptr add no fault;
// closeAfter is optional because closing after 0 bytes would be a fault of its own.
struct FailureRow {
    const char* name;
    int status;                          // a status rule, or 0
    std::optional<uint64_t> closeAfter;  // the connection closes after this many body bytes
    uint64_t claimedLength;              // non-zero: a Content-Length beyond the real body
    const char* redirectTo;              // nullptr, or a redirect target (%d: the server's port)
    bool https;
};

void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.name;
}

class DownAntJobFailureTest : public DownAntJobTest, public testing::WithParamInterface<FailureRow> {};

// A failed try leaves no file at the local path: an older one could pass for the new one.
TEST_P(DownAntJobFailureTest, FailsAndDeletesTheOlderFile) {
    const FailureRow& row = GetParam();
    WriteSandboxFile("site/f.bin", Body(100000));
    WriteSandboxFile("work/f.bin", kOldContent);
    FaultRule rule;
    rule.status = row.status;
    rule.closeAfterBytes = row.closeAfter;
    // The claimed length takes effect only together with the Claimed mode. The table claims 150000
    // bytes for a body of 100000, so the reply ends 50000 short.
    if (row.claimedLength != 0) {
        rule.contentLength = ContentLengthMode::Claimed;
        rule.claimedLength = row.claimedLength;
    }
    if (row.redirectTo != nullptr) {
        char target[128];
        // The port is known only once the server runs, so the table holds a format string and the
        // number is filled in here.
        std::snprintf(target, sizeof(target), row.redirectTo, server_->Port());
        rule.redirectTo = target;
    }
    server_->SetRule("/f.bin", rule);
    std::string url = server_->Url("/f.bin");
    if (row.https) {
        // Swaps the four characters of "http" and keeps host, port and path, so the https URL
        // still points at the plain server.
        url.replace(0, 4, "https");
    }

    EXPECT_EQ(Download(url, "f.bin"), DOWNLOAD_FAILED);

    EXPECT_FALSE(fs::exists("f.bin"));
    // Each of these faults shows up only after the try has begun, so RUNNING comes before FAILED.
    // Bad arguments, by contrast, are refused in Start.
    EXPECT_THAT(notify_->States(), ElementsAre(DOWNLOAD_READY, DOWNLOAD_RUNNING, DOWNLOAD_FAILED));
    job_->Reset();
    EXPECT_EQ(FinalNotices(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DownAntJobFailureTest,
    testing::Values(FailureRow{"NotFound", 404, {}, 0, nullptr, false},
                    FailureRow{"Unauthorized", 401, {}, 0, nullptr, false},
                    FailureRow{"ProxyAuthentication", 407, {}, 0, nullptr, false},
                    FailureRow{"Https", 0, {}, 0, nullptr, true},
                    FailureRow{"RedirectToHttps", 0, {}, 0, "https://127.0.0.1:%d/f.bin", false},
                    FailureRow{"ClosedMidBody", 0, 40000, 0, nullptr, false},
                    FailureRow{"ShorterThanAnnounced", 0, {}, 150000, nullptr, false}),
    [](const testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

TEST_F(DownAntJobTest, ReplyWithoutLengthIsDoneWithoutProgressFigures) {
    const std::string body = Body(50000);
    WriteSandboxFile("site/f.bin", body);
    FaultRule rule;
    // Without a Content-Length there is no total to measure against: the try must still end as
    // done, while its progress notices carry zeros and say that the figures are unknown.
    rule.contentLength = ContentLengthMode::Omitted;
    server_->SetRule("/f.bin", rule);

    EXPECT_EQ(Download(server_->Url("/f.bin"), "f.bin"), DOWNLOAD_DONE);

    EXPECT_TRUE(ReadWholeFile("f.bin") == body) << "content of "
                                                << "f.bin";
    for (const Notice& notice : notify_->notices) {
        if (notice.message == WM_DOWNLOAD_PROGRESS) {
            EXPECT_FALSE(notice.progressKnown);
            EXPECT_EQ(notice.total, 0);
            EXPECT_EQ(notice.done, 0);
        }
    }
}

TEST_F(DownAntJobTest, MissingLocalFolderIsACopyFailureAndThePartIsRemoved) {
    WriteSandboxFile("site/f.bin", "content");

    // The transfer itself succeeds and only the placing fails, which has a state of its own. The
    // job does not create the missing folder.
    EXPECT_EQ(Download(server_->Url("/f.bin"), "nowhere/f.bin"), DOWNLOAD_COPY_FAILED);

    EXPECT_FALSE(fs::exists("temp_d/~Ko.temp.f.0"));
    EXPECT_FALSE(fs::exists("nowhere"));
}

TEST_F(DownAntJobTest, StopDuringTheBodyFailsTheTryAndKeepsThePart) {
    WriteSandboxFile("site/f.bin", Body(200000));
    WriteSandboxFile("work/f.bin", kOldContent);
    FaultRule rule;
    rule.stallAfterBytes = 20000;  // until released
    server_->SetRule("/f.bin", rule);

    ASSERT_TRUE(job_->Start(server_->Url("/f.bin").c_str(), "f.bin", notify_->Handle(), kUserValue));
    job_->Run();
    // Waiting for the stall makes sure that the body has begun and cannot finish, so the checks
    // below do not race with the transfer.
    ASSERT_TRUE(server_->WaitUntilStalled(10s));
    // Wait(false) only asks and returns at once; false here means that the try has not ended yet.
    EXPECT_FALSE(job_->Wait(false));
    EXPECT_TRUE(IsDownloadBusy(job_->GetState()));

    job_->Stop();
    EXPECT_TRUE(job_->Wait(true));
    EXPECT_FALSE(job_->Wait(false)) << "one end is reported once";

    EXPECT_EQ(job_->GetState(), DOWNLOAD_FAILED);
    EXPECT_FALSE(fs::exists("f.bin"));
    // Unlike a failed copy, a stopped try leaves its part in the temporary folder, although the
    // older file at the local path is deleted.
    EXPECT_TRUE(fs::exists("temp_d/~Ko.temp.f.0"));
    EXPECT_EQ(FinalNotices(), 1u);
    job_->Reset();
    EXPECT_EQ(job_->GetState(), DOWNLOAD_IDLE);
    EXPECT_EQ(notify_->States().back(), DOWNLOAD_IDLE);
}

TEST_F(DownAntJobTest, StopWhileConnectingFailsTheTry) {
    WriteSandboxFile("site/f.bin", Body(1000));
    FaultRule rule;
    // Holding back the body from its first byte keeps this small file from completing before the
    // second Stop arrives.
    rule.stallAfterBytes = 0;
    server_->SetRule("/f.bin", rule);

    ASSERT_TRUE(job_->Start(server_->Url("/f.bin").c_str(), "f.bin", notify_->Handle(), kUserValue));
    job_->Stop();  // before the engine thread has even taken the try
    // Stop on a try that is only prepared changes nothing: the state stays READY and the Run that
    // follows is still accepted.
    EXPECT_EQ(job_->GetState(), DOWNLOAD_READY);
    job_->Run();
    job_->Stop();
    EXPECT_TRUE(job_->Wait(true));
    EXPECT_EQ(job_->GetState(), DOWNLOAD_FAILED);
    EXPECT_FALSE(fs::exists("f.bin"));
}

TEST_F(DownAntJobTest, ShutDownAbortsAStalledTransfer) {
    WriteSandboxFile("site/f.bin", Body(200000));
    FaultRule rule;
    rule.stallAfterBytes = 10000;  // until released, which never happens before the job goes
    server_->SetRule("/f.bin", rule);

    ASSERT_TRUE(job_->Start(server_->Url("/f.bin").c_str(), "f.bin", notify_->Handle(), kUserValue));
    job_->Run();
    ASSERT_TRUE(server_->WaitUntilStalled(10s));

    // Destroying the job stops the try and joins the engine thread; the engine's own stall limit
    // (30 s) must not be what ends it.
    const auto before = std::chrono::steady_clock::now();
    // The base fixture's server is still stalling at this point, so the transfer cannot end by
    // itself in the meantime.
    job_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
}

TEST_F(DownAntJobTest, StartRefusesBadArgumentsWithItsNotification) {
    struct Case {
        const char* url;
        const char* path;
    };
    // In order: an empty URL, an empty local path, a URL without a scheme, and a scheme that is
    // not supported.
    for (const Case& c : {Case{"", "f.bin"}, Case{"http://127.0.0.1/f.bin", ""}, Case{"nonsense", "f.bin"},
                          Case{"web://127.0.0.1/f.bin", "f.bin"}}) {
        // Drops the notices of the round before, including what its Reset may have sent, so
        // exactly one notice is expected per refusal.
        notify_->notices.clear();
        EXPECT_FALSE(job_->Start(c.url, c.path, notify_->Handle(), kUserValue)) << c.url;
        EXPECT_EQ(job_->GetState(), DOWNLOAD_START_FAILED) << c.url;
        EXPECT_THAT(notify_->States(), ElementsAre(DOWNLOAD_START_FAILED)) << c.url;
        // Run after a refused Start must begin nothing; otherwise the Wait below would find a try
        // or block.
        job_->Run();
        EXPECT_FALSE(job_->Wait(true)) << "nothing runs, so nothing is waited for";
        job_->Reset();
    }
    // Null strings and no window: the refusal must also work when there is nobody to notify.
    EXPECT_FALSE(job_->Start(nullptr, nullptr, nullptr, 0));
}

TEST_F(DownAntJobTest, StartIsRefusedWhileATryRunsAndWaitWithoutRunReturns) {
    WriteSandboxFile("site/f.bin", Body(100000));
    FaultRule rule;
    rule.stallAfterBytes = 1000;
    server_->SetRule("/f.bin", rule);

    ASSERT_TRUE(job_->Start(server_->Url("/f.bin").c_str(), "f.bin", notify_->Handle(), kUserValue));
    EXPECT_FALSE(job_->Wait(true)) << "a try that was never begun has no end to wait for";
    job_->Run();
    ASSERT_TRUE(server_->WaitUntilStalled(10s));
    // The refused second Start must not disturb the first try, which is still busy afterwards and
    // reaches DONE once the stall is released.
    EXPECT_FALSE(job_->Start(server_->Url("/other.bin").c_str(), "other.bin", notify_->Handle(), kUserValue));
    EXPECT_TRUE(IsDownloadBusy(job_->GetState()));
    server_->ReleaseStalls();
    EXPECT_TRUE(job_->Wait(true));
    EXPECT_EQ(job_->GetState(), DOWNLOAD_DONE);
}

}  // namespace
