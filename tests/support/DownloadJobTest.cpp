/*
 * Gives each download test a loopback server over a sandbox folder and a window for the job's
 * notices, then runs a job through to its end state.
 */
#include "tests/support/DownloadJobTest.h"

#include <filesystem>

#include "tests/support/Sandbox.h"

namespace velmora::test {

void DownloadJobTest::SetUp() {
    ASSERT_TRUE(curl_.Ok());
    std::filesystem::create_directories(SandboxDir() / "site");
    std::filesystem::create_directory("temp_d");
    server_ = std::make_unique<LoopbackServer>(SandboxDir() / "site");
    ASSERT_NE(server_->Start(), 0);
    notify_ = std::make_unique<DownloadNoticeWindow>();
    ASSERT_NE(notify_->Handle(), nullptr);
}

void DownloadJobTest::TearDown() {
    notify_.reset();
    // TearDown runs even when an ASSERT has cut SetUp short, so the server may not exist yet.
    if (server_ != nullptr) {
        server_->Stop();
    }
}

uint32_t DownloadJobTest::RunDownload(CAutoDownload& job, const std::string& url,
                                      const std::string& localPath, int userValue) {
    // A refused start skips Run and Wait and reports the state at once.
    if (!job.Start(url.c_str(), localPath.c_str(), notify_->Handle(), userValue)) {
        return job.GetState();
    }
    job.Run();
    EXPECT_TRUE(job.Wait(true));
    return job.GetState();
}

}  // namespace velmora::test
