#pragma once
// The fixture of the download jobs' tests: curl set up for the process, a loopback server serving
// the sandbox's "site" folder, the jobs' "temp_d" folder in the current folder, and a notify window
// on the test thread. Test thread only. A fixture that owns a job destroys it in its own TearDown
// before calling this one's, so the job never outlives the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/AutoDownload.h"
#include "engine/core/CurlGlobal.h"
#include "tests/fixtures/server/LoopbackServer.h"
#include "tests/support/DownloadNoticeWindow.h"

namespace velmora::test {

class DownloadJobTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One try as the owner makes it: Start, Run, Wait, GetState (Reset is left to the test).
    uint32_t RunDownload(CAutoDownload& job, const std::string& url, const std::string& localPath,
                         int userValue);

    CurlGlobal curl_;
    std::unique_ptr<LoopbackServer> server_;
    std::unique_ptr<DownloadNoticeWindow> notify_;
};

}  // namespace velmora::test
