// The journey's update server and game without the programs: nginx serving the published site as
// the launcher's procedures read it (driven by procedure-run), and the sample game's record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Procedure/ProcedureMessages.h"
#include "platform/base/Process.h"
#include "telemetry/BuildSettings.h"
#include "tests/Procedure/EndToEndSupport.h"
#include "tools/journey/NginxSite.h"
#include "tools/journey/ProgramPath.h"
#include "tools/journey/Publisher.h"
#include "tools/journey/SuiteState.h"
#include "tools/sample-game/GameRecord.h"
#include "tools/tree-builder/TreeBuilder.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::RunDriver;
using velmora::tools::CompareFolders;

// Joins `relative` to the folder that VELMORA_TEST_BINARY_DIR names. Without the variable the path
// starts at the current folder, so "tools/x" becomes "./tools/x".
std::string BuiltProgram(const std::string& relative) {
    const char* binary = std::getenv("VELMORA_TEST_BINARY_DIR");
    return std::string(binary != nullptr ? binary : ".") + "/" + relative;
}

std::string SampleGame() {
    return BuiltProgram("tools/sample-game/sample-game");
}

// Status code and body of a request made with the curl program.
std::pair<int, std::string> Fetch(const std::string& url, const std::string& postBody = "") {
    // `-w` makes curl print a line break and the status code after the body, so one output string
    // carries both results. `-s` keeps the progress meter quiet.
    std::vector<std::string> arguments = {velmora::tools::ProgramOnPath("curl"), "-s", "-w",
                                          "\n%{http_code}"};
    // `--data` turns the request into a POST; with an empty `postBody` it stays a GET.
    if (!postBody.empty()) {
        arguments.insert(arguments.end(), {"--data", postBody});
    }
    arguments.push_back(url);
    std::string output;
    uint32_t exitCode = 1;
    // Status 0 means that no answer came: curl could not be run or ended with an error. A 404 is
    // not such a case, because curl still exits with 0 for it, and the real status is returned.
    if (!plat::RunHidden(plat::JoinCommandLine(arguments), 20000, output, &exitCode) || exitCode != 0) {
        return {0, ""};
    }
    // The last line break is the one `-w` added, so line breaks inside the body do no harm. For
    // example "1.0.3\n200" splits at 5 into the body "1.0.3" and the status 200.
    const size_t split = output.rfind('\n');
    return {std::atoi(output.c_str() + split + 1), output.substr(0, split)};
}

// Publishes a site and starts nginx on it anew for each test. The folder names are relative, so
// the tests depend on the current folder.
class NginxSiteTest : public testing::Test {
protected:
    void SetUp() override {
        velmora::test::WriteFileSet("launcher-1.0", {{"res/skin.txt", "skin one\n"}});
        // The sample game plays the launcher's program here, which lets a test read a stamped
        // version back from it after the self-update. copy_file throws when the target exists, so
        // the current folder must be a fresh one.
        fs::copy_file(SampleGame(), "launcher-1.0/Launcher.exe");
        spec_.siteFolder = fs::absolute("site").string();
        spec_.workFolder = fs::absolute("work").string();
        spec_.gameProgram = SampleGame();
        spec_.pagesFolder = VELMORA_SOURCE_DIR "/tools/journey/site";
        // Pairs of the name inside the launcher folder and the absolute path of the file to
        // publish under it.
        spec_.launcherFiles = {{"Launcher.exe", fs::absolute("launcher-1.0/Launcher.exe").string()},
                               {"res/skin.txt", fs::absolute("launcher-1.0/res/skin.txt").string()}};
        std::string error;
        // The site is published before nginx starts on it. A fatal failure in SetUp makes
        // googletest skip the test body, so no test runs against half a site.
        ASSERT_TRUE(velmora::tools::PublishSite(spec_, &error)) << error;
        ASSERT_TRUE(site_.Start(&error)) << error;
    }

    velmora::tools::PublishSpec spec_;
    // The first folder has to be the one that `spec_.siteFolder` publishes to.
    velmora::tools::NginxSite site_{"site", "nginx-state"};
};

// Runs three procedures in turn on one installation, each building on the files the last one left:
// the launcher updates itself, installs game version 1.0.1, then patches it to 1.0.3.
TEST_F(NginxSiteTest, TheProceduresPatchTheLauncherAndInstallAndPatchTheGameFromIt) {
    // No launcher.ini: the built-in servers, whose host the machine registry names.
    const std::string host = "127.0.0.1:" + std::to_string(site_.Port());
    // Both hosts name the same nginx, so the procedures reach this site whichever of the two they
    // choose.
    ASSERT_TRUE(SaveBuildSettingOverride(BuildSetting::UpdatePrimaryHost, host));
    ASSERT_TRUE(SaveBuildSettingOverride(BuildSetting::UpdateBackupHost, host));
    fs::create_directories("inst");
    fs::copy("launcher-1.0", "inst/Launcher", fs::copy_options::recursive);
    std::string list, error;
    // The list is made from the 1.0 files and labelled "1.0", so the installed launcher counts as
    // an old one and the self-update has work to do.
    ASSERT_TRUE(
        velmora::tools::MakeFileListText(fs::absolute("launcher-1.0").string(), "1.0", &list, &error));
    ASSERT_TRUE(velmora::tools::WriteListFile("inst/Launcher/GameInfo.ini", list, true, &error)) << error;

    // The last message a procedure sends tells how it ended, so a failure after good progress
    // still shows here.
    EXPECT_EQ(RunDriver("self", "inst/Launcher").ProcedureIds().back(), WM_PROC_SELF_DONE);
    EXPECT_EQ(velmora::tools::ReadStampedVersion("inst/Launcher/Launcher.exe"),
              velmora::tools::kPublishedLauncherVersion);
    // CompareFolders answers with a text; an empty one means that it found no difference.
    EXPECT_EQ(CompareFolders(velmora::tools::PublishedLauncherFolder(spec_), "inst/Launcher", false), "");

    EXPECT_EQ(RunDriver("install", "inst/Launcher").ProcedureIds().back(), WM_PROC_INSTALL_DONE);
    // The install ends at 1.0.1 and not at the newest version, which is what leaves the patch
    // below something to do.
    EXPECT_EQ(
        CompareFolders(velmora::tools::GameVersionFolder(spec_, "1.0.1") + "/client", "inst/client", true),
        "");
    EXPECT_EQ(RunDriver("patch", "inst/Launcher").ProcedureIds().back(), WM_PROC_PATCH_DONE);
    EXPECT_EQ(
        CompareFolders(velmora::tools::GameVersionFolder(spec_, "1.0.3") + "/client", "inst/client", true),
        "");
    EXPECT_EQ(velmora::tools::ReadStampedVersion("inst/client/Velmora.exe"), "1.0.3");

    // Every download carried the launcher's cache-breaking query, and nginx logged it.
    std::ifstream log("nginx-state/access.log");
    const std::string access((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(access.find("GET /TIDEWATCH/PC/AutoPatch/AutoPatch.ini?rand"), std::string::npos);
}

TEST_F(NginxSiteTest, ServesThePagesAndTheTelemetryAnswerAndNothingElse) {
    const std::string base = site_.BaseUrl();
    const auto banner = Fetch(base + "/actv/launcher/launcherbanner/index.html?lan=en");
    EXPECT_EQ(banner.first, 200);
    EXPECT_NE(banner.second.find("Season of Tides"), std::string::npos);
    EXPECT_EQ(Fetch(base + "/actv/launcher/launchernews/index.html?lan=en").first, 200);
    EXPECT_EQ(Fetch(base + "/legaldoc/9283746501928/en/agreement.html").first, 200);
    // The whole body has to be "0", not merely contain it.
    EXPECT_EQ(Fetch(base + "/wq-bi-log-service/UploadHttpServlet", "appkey=k&type=t&log=l"),
              (std::pair<int, std::string>{200, "0"}));
    EXPECT_EQ(Fetch(base + "/TIDEWATCH/PC/GameVersion/version"), (std::pair<int, std::string>{200, "1.0.3"}));
    EXPECT_EQ(Fetch(base + "/TIDEWATCH/PC/nothing").first, 404);
    EXPECT_EQ(Fetch(base + "/nginx.conf").first, 404);
    EXPECT_EQ(Fetch(base + "/TIDEWATCH/../../nginx-state/nginx.conf").first, 404);
    // The configuration binds loopback only.
    std::ifstream config(site_.ConfigPath());
    const std::string text((std::istreambuf_iterator<char>(config)), std::istreambuf_iterator<char>());
    // The text includes the port, so this also checks that Port() is the one written to the
    // configuration.
    EXPECT_NE(text.find("listen 127.0.0.1:" + std::to_string(site_.Port()) + ";"), std::string::npos);

    // `base` was taken while the server ran. Once it has stopped curl cannot connect, which Fetch
    // reports as 0 and so keeps apart from a 404.
    site_.Stop();
    EXPECT_EQ(Fetch(base + "/TIDEWATCH/PC/GameVersion/version").first, 0);
}

TEST(SampleGame, RecordsHowItWasStartedAndItsStampedVersion) {
    // The stamp goes into the copy alone: the source still reads "unstamped" below.
    ASSERT_TRUE(velmora::tools::CopyWithVersionStamp(SampleGame(), "client/Velmora.exe", "1.0.2"));
    EXPECT_EQ(velmora::tools::ReadStampedVersion("client/Velmora.exe"), "1.0.2");
    EXPECT_EQ(velmora::tools::ReadStampedVersion(SampleGame()), "unstamped");

    ::setenv("VELMORA_GAME_RECORD", (fs::absolute("record.txt")).c_str(), 1);
    ::setenv("VELMORA_GAME_SECONDS", "0", 1);
    // As the launcher starts it: a relative program path, the client folder as working folder,
    // its own arguments with their trailing blank.
    const std::string commandLine = "client\\Velmora.exe -force-d3d12 -runbin ";
    auto game = plat::CreateProcess(commandLine, "client");
    ASSERT_NE(game, nullptr);
    // The record is read after the game has ended, so it cannot be caught half written.
    ASSERT_EQ(game->Wait(30000), plat::kWaitObject0);
    EXPECT_EQ(game->ExitCode(), 0u);
    velmora::tools::GameRecord record;
    ASSERT_TRUE(velmora::tools::ReadGameRecord("record.txt", &record));
    EXPECT_EQ(record.version, "1.0.2");
    // canonical() resolves links in the path, since the game's record is expected to hold the
    // resolved folder.
    EXPECT_EQ(record.workingFolder, fs::canonical("client").string());
    EXPECT_EQ(record.commandLine, commandLine);
    ::unsetenv("VELMORA_GAME_RECORD");
}

}  // namespace
