// The suite end to end on a private X server, as a user meets it: setup, the launcher's self patch,
// relaunch, install, patch and game start, and the uninstaller, against nginx; then the same
// journey against the loopback server with faults: packages corrupted on the first tries, a
// primary base that answers 404, the server gone during the install and during the patch, a
// published package that cannot be unpacked. Each ends in a correct client or the failure the
// launcher reports; every wait is bounded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "tests/fixtures/server/LoopbackServer.h"
#include "tools/journey/Journey.h"
#include "tools/journey/NginxSite.h"
#include "tools/journey/SuiteState.h"
#include "tools/journey/Waiting.h"
#include "tools/tree-builder/TreeFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using velmora::test::LoopbackServer;
using velmora::tools::Journey;
using velmora::tools::Program;

constexpr const char* kInstallPage = "/TIDEWATCH/PC/InstallVersion/InstallPage_1.0.1";
constexpr const char* kFirstPatchPackage = "/TIDEWATCH/PC/AutoPatch/AutoPatch_1.0.1_1.0.2/patch_0.zip";

class SuiteJourney : public testing::Test {
protected:
    void SetUp() override {
        velmora::tools::JourneyConfig config;
        config.workFolder = fs::absolute("journey").string();
        config.shotsFolder = fs::absolute("shots").string();  // kept with the sandbox of a failed test
        config.setupProgram = VELMORA_SETUP_PROGRAM;
        config.gameProgram = VELMORA_GAME_PROGRAM;
        config.pagesFolder = VELMORA_SOURCE_DIR "/tools/journey/site";
        std::stringstream files(VELMORA_LAUNCHER_FILES);
        std::string pair;
        while (std::getline(files, pair, '|')) {
            const size_t equals = pair.find('=');
            config.launcherFiles[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
        config.gameSeconds = 1;
        config.out = &std::cout;
        journey_ = std::make_unique<Journey>(config);
        ASSERT_TRUE(journey_->Prepare()) << journey_->Failure();
    }

    // Points the suite at the hosts, then setup installs and the launcher patches itself.
    void InstallAndSelfPatch(const std::string& primaryHost, const std::string& backupHost) {
        ASSERT_TRUE(journey_->PointSuiteAt(primaryHost, backupHost));
        ASSERT_TRUE(journey_->RunSetup()) << journey_->Failure();
        ASSERT_TRUE(journey_->SelfPatchAndRelaunch()) << journey_->Failure();
    }

    // The reply for `path` stops after its first bytes until the rules are cleared and released.
    void HoldAfterFirstBytes(const std::string& path) {
        velmora::test::FaultRule hold;
        hold.stallAfterBytes = 100;
        server_->SetRule(path, hold);
    }

    // The loopback server on the published site; its host for the suite's settings.
    std::string ServeWithLoopback(int port = 0) {
        server_ = std::make_unique<LoopbackServer>(journey_->SiteFolder());
        const int listening = server_->Start(port);
        EXPECT_NE(listening, 0);
        return "127.0.0.1:" + std::to_string(listening);
    }

    std::unique_ptr<Journey> journey_;
    std::unique_ptr<LoopbackServer> server_;
};

TEST_F(SuiteJourney, SetupLauncherGameAndUninstallAgainstNginx) {
    velmora::tools::NginxSite nginx(journey_->SiteFolder(), "nginx-state");
    std::string error;
    ASSERT_TRUE(nginx.Start(&error)) << error;
    const std::string host = "127.0.0.1:" + std::to_string(nginx.Port());
    ASSERT_NO_FATAL_FAILURE(InstallAndSelfPatch(host, host));
    ASSERT_TRUE(journey_->ReachReady()) << journey_->Failure();
    // The launcher's two pages came from the site, asked for by the launcher's browser.
    auto served = [](const std::string& text) {
        std::ifstream log("nginx-state/access.log");
        const std::string access((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        return access.find(text) != std::string::npos;
    };
    for (const char* page : {"launcherbanner", "launchernews"}) {
        const std::string request =
            std::string("GET /actv/launcher/") + page + "/index.html?lan=en HTTP/1.1\" 200";
        EXPECT_TRUE(velmora::tools::WaitUntil(30s, [&] { return served(request); })) << page;
    }
    EXPECT_TRUE(served("\"launcher\""));
    ASSERT_TRUE(journey_->StartGame()) << journey_->Failure();
    ASSERT_TRUE(journey_->Uninstall()) << journey_->Failure();
}

TEST_F(SuiteJourney, PackageCorruptedOnTheFirstTriesStillInstalls) {
    const std::string host = ServeWithLoopback();
    velmora::test::FaultRule corrupt;
    corrupt.corruptFirstRequests = 2;
    server_->SetRule(std::string(kInstallPage) + "/install_0.zip", corrupt);
    // The first patch package waits, so that the installed client can be looked at.
    HoldAfterFirstBytes(kFirstPatchPackage);
    ASSERT_NO_FATAL_FAILURE(InstallAndSelfPatch(host, host));
    ASSERT_TRUE(server_->WaitUntilStalled(120s));
    EXPECT_EQ(journey_->ClientDifference("1.0.1"), "");
    EXPECT_EQ(journey_->LogCount("DownFile Md5 Warning"), 2);
    server_->ClearRules();
    server_->ReleaseStalls();
    ASSERT_TRUE(journey_->ReachReady()) << journey_->Failure();
}

TEST_F(SuiteJourney, PrimaryBaseAnswering404FallsBackToTheBackup) {
    const std::string host = ServeWithLoopback();
    ASSERT_NO_FATAL_FAILURE(InstallAndSelfPatch(host + "/gone", host));
    ASSERT_TRUE(journey_->ReachReady()) << journey_->Failure();
    bool primaryTried = false;
    for (const auto& request : server_->Requests()) {
        primaryTried = primaryTried || request.path.rfind("/gone/TIDEWATCH/PC/", 0) == 0;
    }
    EXPECT_TRUE(primaryTried);
}

TEST_F(SuiteJourney, ServerGoneDuringTheInstallThenBackInstallsOnTheNextStart) {
    const std::string host = ServeWithLoopback();
    HoldAfterFirstBytes(std::string(kInstallPage) + "/install_0.zip");
    ASSERT_NO_FATAL_FAILURE(InstallAndSelfPatch(host, host));
    ASSERT_TRUE(server_->WaitUntilStalled(120s));
    journey_->Shot(Program::Launcher, "launcher-download-stalled");
    const int port = server_->Port();
    server_->Stop();

    // Every try fails at once; the launcher reports the failed package and keeps its window.
    ASSERT_TRUE(journey_->WaitForLog("LE_InstallByCPFail", 120s));
    journey_->Shot(Program::Launcher, "launcher-install-failed");
    EXPECT_FALSE(fs::exists(journey_->InstallFolder() + "/GameInfo.ini"));
    EXPECT_TRUE(journey_->WaitForWindow(Program::Launcher, 1s)) << journey_->Failure();

    // The server is back; the user closes the launcher (Exit) and, as soon as its window has
    // gone, starts it again: the new start waits for the earlier process, which still winds down.
    ServeWithLoopback(port);
    ASSERT_TRUE(journey_->ClickIn(Program::Launcher, 1218 + 18, 23 + 18)) << journey_->Failure();
    ASSERT_TRUE(journey_->AnswerBox(Program::Launcher, true, "launcher-exit-question", 10s))
        << journey_->Failure();
    ASSERT_TRUE(journey_->WaitUntilNoWindow(Program::Launcher, 30s)) << journey_->Failure();
    const size_t ending = velmora::tools::ProgramsRunningFrom(journey_->LauncherFolder()).size();
    ASSERT_TRUE(journey_->StartLauncher()) << journey_->Failure();
    journey_->Say("   started again while " + std::to_string(ending) + " earlier launcher process(es) ended");
    ASSERT_TRUE(journey_->WaitForWindow(Program::Launcher, 60s)) << journey_->Failure();
    ASSERT_TRUE(journey_->ReachReady()) << journey_->Failure();
}

TEST_F(SuiteJourney, ServerGoneDuringThePatchThenBackRepairsTheGameFileByFile) {
    const std::string host = ServeWithLoopback();
    HoldAfterFirstBytes(kFirstPatchPackage);
    ASSERT_NO_FATAL_FAILURE(InstallAndSelfPatch(host, host));
    ASSERT_TRUE(server_->WaitUntilStalled(120s));
    const int port = server_->Port();
    server_->Stop();

    // The failed download offers a repair ("Update failed! Repair game?"); by the time the user
    // answers, the server is back, and the repair fetches the newest version file by file.
    ASSERT_TRUE(journey_->WaitForLog("LE_GamePatchFail", 120s));
    ServeWithLoopback(port);
    ASSERT_TRUE(journey_->AnswerBox(Program::Launcher, true, "launcher-update-failed", 30s))
        << journey_->Failure();
    ASSERT_TRUE(journey_->ReachReady()) << journey_->Failure();
    EXPECT_GE(journey_->LogCount("LE_GameRepaireSuccess"), 1);
}

TEST_F(SuiteJourney, UnpackFailureOffersTheAlternativeDownloadMode) {
    // The publisher's install package is broken but listed with its own size and digest, so it
    // downloads intact and then cannot be unpacked.
    const std::string page = journey_->SiteFolder() + kInstallPage;
    {
        std::ofstream broken(page + "/install_0.zip", std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 1000; ++i) {
            broken << "this is not a zip archive\n";
        }
    }
    {
        std::ofstream info(page + "/intallinfo_1.0.1.ini", std::ios::binary | std::ios::trunc);
        info << "[Packages]\r\nPackageNum=1\r\nPackage0=install_0.zip,1,"
             << fs::file_size(page + "/install_0.zip") << ","
             << velmora::tools::FileMd5(page + "/install_0.zip") << "\r\n";
    }
    const std::string host = ServeWithLoopback();
    ASSERT_NO_FATAL_FAILURE(InstallAndSelfPatch(host, host));
    // "The game installation has failed, do you want to use the alternate download mode?"
    ASSERT_TRUE(journey_->AnswerBox(Program::Launcher, true, "launcher-install-failed", 120s))
        << journey_->Failure();
    ASSERT_TRUE(journey_->ReachReady()) << journey_->Failure();
    EXPECT_GE(journey_->LogCount("LE_RPInstallSuccess"), 1);
}

}  // namespace
