/*
 * Drives the real programs through the X display and the file system, and judges each step by what
 * it left behind. Prepare must come first: it wipes the work folder, sets the environment that
 * child processes inherit and publishes the site. The steps after it build on each other's results
 * on disk. Windows are matched to a program by process id, looked up afresh at each poll, so a
 * relaunched program is still found. Each step ends through Check or Fail, which record the reason
 * and let callers return false directly.
 */
#include "tools/journey/Journey.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/base/Process.h"
#include "telemetry/BuildSettings.h"
#include "tools/journey/SuiteState.h"
#include "tools/journey/Waiting.h"
#include "tools/sample-game/GameRecord.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace velmora::tools {

namespace {

// Button centres in window pixels, from the programs' layouts.
struct Point {
    int x, y;
};
// Corner plus half the size, in whole pixels: 524 + 119 = 643 and 454 + 34 = 488. The numbers are
// relative to the program's largest window, or to the box itself for the two box buttons, so a
// layout change in a program needs the same change here.
constexpr Point kSetupStart{524 + 239 / 2, 454 + 69 / 2};
constexpr Point kLauncherStart{985 + 188 / 2, 633 + 55 / 2};
constexpr Point kBoxRight{265 + 147 / 2, 190 + 44 / 2};
constexpr Point kBoxLeft{95 + 147 / 2, 190 + 44 / 2};
constexpr Point kUninstallButton{570 + 160 / 2, 336 + 48 / 2};  // uninstall, then goodbye

// A launcher window shrinks to 400 x 225: enough to recognise, small enough to commit.
constexpr int kThumbnailWidth = 400;

// The launcher's two pages, which may show as windows of their own over the main window.
bool IsPageSize(const ScreenRect& rect) {
    // Exact sizes, because HasBox takes any other secondary window for a message box. If a page's
    // size changes in the launcher and not here, ReachReady would see the page as a question and
    // fail.
    return rect.width == 391 && (rect.height == 225 || rect.height == 140);
}

int Area(const ScreenRect& rect) {
    return rect.width * rect.height;
}

// The smallest rectangle that covers both: {10, 10, 100, 50} and {90, 40, 60, 60} give left 10,
// top 10, right 150, bottom 100, so {10, 10, 140, 90}.
ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
    // An empty `a` is the start value in Shot. Without this test its corner at 0, 0 would count: a
    // window {300, 200, 100, 50} would grow to {0, 0, 400, 250}.
    if (Area(a) == 0) {
        return b;
    }
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width),
              bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// The last argument makes setenv replace a value that is already there; otherwise the user's own
// HOME would win and the suite would install into it.
void SetVariable(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

const char* ProgramName(Program program) {
    switch (program) {
        case Program::Setup:
            return "setup";
        case Program::Launcher:
            return "launcher";
        case Program::Game:
            return "game";
        case Program::Uninstaller:
            return "uninstaller";
    }
    return "";
}

}  // namespace

Journey::Journey(JourneyConfig config) : config_(std::move(config)) {
    // Made absolute before SiteFolder() and the other paths are derived from it. The child
    // programs run with other working folders than this process, so a relative path in their
    // environment would lead somewhere else.
    config_.workFolder = fs::absolute(config_.workFolder).string();
    if (!config_.shotsFolder.empty()) {
        config_.shotsFolder = fs::absolute(config_.shotsFolder).string();
    }
    publish_.siteFolder = SiteFolder();
    publish_.workFolder = config_.workFolder;
    publish_.gameProgram = config_.gameProgram;
    publish_.pagesFolder = config_.pagesFolder;
    publish_.launcherFiles = config_.launcherFiles;
}

std::string Journey::InstallFolder() const {
    return config_.workFolder + "/home/Velmora";
}

std::string Journey::LauncherFolder() const {
    return InstallFolder() + "/Launcher";
}

std::string Journey::SiteFolder() const {
    return config_.workFolder + "/site";
}

std::string Journey::GameRecordPath() const {
    return config_.workFolder + "/game-record.txt";
}

void Journey::Say(const std::string& line) const {
    if (config_.out != nullptr) {
        *config_.out << line << std::endl;
    }
}

// Slows a click down for a watcher; nothing depends on it, as the steps wait for conditions of
// their own.
void Journey::Pace() const {
    if (config_.slow) {
        Pause(1500ms);
    }
}

// Returns false in every case, so that callers can write `return Fail(...)` or `condition ||
// Fail(...)`. A later failure replaces the earlier reason.
bool Journey::Fail(const std::string& reason) {
    failure_ = reason;
    Say("   FAILED: " + reason);
    // Open is asked again because Prepare also comes here when there is no display; then the
    // failure is recorded without a picture.
    if (!config_.shotsFolder.empty() && screen_.Open()) {
        screen_.Capture(screen_.Bounds(), config_.shotsFolder + "/failure.png");
    }
    return false;
}

// An empty `difference` means success, so the result of a comparison can be passed straight in,
// and a condition is written as `ok ? "" : reason`.
bool Journey::Check(const std::string& difference, const std::string& what) {
    if (!difference.empty()) {
        return Fail(what + ": " + difference);
    }
    Say("   ok: " + what);
    return true;
}

bool Journey::Prepare() {
    if (!screen_.Open()) {
        return Fail("no X display (DISPLAY is not set or cannot be opened)");
    }
    std::error_code code;
    // Everything below the work folder is deleted, so it must not name a folder that holds
    // anything else. The error code keeps a failure from throwing; a folder that does not exist
    // yet is no error.
    fs::remove_all(config_.workFolder, code);
    const std::string home = config_.workFolder + "/home";
    for (const std::string& folder :
         {home + "/.config", home + "/.local/share", home + "/.cache", home + "/.local/state",
          home + "/Desktop", config_.workFolder + "/tmp", config_.workFolder + "/machine"}) {
        fs::create_directories(folder, code);
    }
    ::chmod((config_.workFolder + "/tmp").c_str(), 0700);
    if (!config_.shotsFolder.empty()) {
        // Pictures of an earlier run go, since the numbers start again at 01 and old and new files
        // would mix.
        fs::remove_all(config_.shotsFolder, code);
        fs::create_directories(config_.shotsFolder, code);
    }
    // Set before any program is started, because a child gets a copy of the environment at its
    // start. The values stay in this process after the journey too.
    SetVariable("HOME", home);
    SetVariable("XDG_CONFIG_HOME", home + "/.config");
    SetVariable("XDG_DATA_HOME", home + "/.local/share");
    SetVariable("XDG_CACHE_HOME", home + "/.cache");
    SetVariable("XDG_STATE_HOME", home + "/.local/state");
    SetVariable("XDG_DESKTOP_DIR", home + "/Desktop");
    // The uninstaller's running copy is looked for in this folder (see IsProgramWindow and
    // WaitUntilGone), so the two places must agree.
    SetVariable("TMPDIR", config_.workFolder + "/tmp");
    SetVariable("VELMORA_MACHINE_DIR", config_.workFolder + "/machine");
    SetVariable("VELMORA_GAME_RECORD", GameRecordPath());
    SetVariable("VELMORA_GAME_SECONDS", std::to_string(config_.gameSeconds));
    // The pages' web processes draw without GPU compositing under Xvfb.
    SetVariable("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
    SetVariable("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
    Say("== a fresh home for the suite: " + home);

    Say("== publishing game versions 1.0.1, 1.0.2, 1.0.3 and launcher " +
        std::string(kPublishedLauncherVersion));
    std::string error;
    // Comes after the work folder was wiped, as the site lies below it.
    if (!PublishSite(publish_, &error)) {
        return Fail(error);
    }
    Say("   site: " + SiteFolder() + " (update tree below TIDEWATCH/PC, pages below actv)");
    return true;
}

// Call it after Prepare, which deletes the machine folder and makes it anew. The pages and the
// telemetry go to the backup host, so a journey can make the primary host fail and still have its
// pages served.
bool Journey::PointSuiteAt(const std::string& primaryHost, const std::string& backupHost) {
    const std::string web = "http://" + backupHost;
    // The chain stops at the first setting that cannot be written; those before it stay written.
    const bool saved = SaveBuildSettingOverride(BuildSetting::UpdatePrimaryHost, primaryHost) &&
                       SaveBuildSettingOverride(BuildSetting::UpdateBackupHost, backupHost) &&
                       SaveBuildSettingOverride(BuildSetting::BiBaseUrl, web) &&
                       SaveBuildSettingOverride(BuildSetting::ActivityBaseUrl, web) &&
                       SaveBuildSettingOverride(BuildSetting::LegalPagesBaseUrl, web);
    if (!saved) {
        return Fail("cannot write the server settings into the machine registry");
    }
    Say("   the suite's update servers: http://" + primaryHost + " and http://" + backupHost);
    return true;
}

bool Journey::IsProgramWindow(Program program, const ScreenWindow& window) {
    // A window without a known process belongs to none of the programs. Without this test it would
    // match setup before RunSetup, while setupPid_ is still 0.
    if (window.pid == 0) {
        return false;
    }
    std::vector<int> pids;
    switch (program) {
        case Program::Setup:
            pids = {setupPid_};
            break;
        case Program::Launcher:
            // No program name is given, so Launcher.exe and its working copy Launch.bin both count
            // as the launcher during the self patch.
            pids = ProgramsRunningFrom(LauncherFolder());
            break;
        case Program::Game:
            pids = ProgramsRunningFrom(InstallFolder() + "/client", "Velmora.exe");
            break;
        case Program::Uninstaller:
            pids = ProgramsRunningFrom(config_.workFolder + "/tmp", "~un.bin");
            break;
    }
    return std::find(pids.begin(), pids.end(), window.pid) != pids.end();
}

// Callers rely on the order: the first entry is the main window, which ClickIn clicks and
// WaitForWindow hands out, and HasBox searches the rest.
std::vector<ScreenWindow> Journey::WindowsOf(Program program) {
    std::vector<ScreenWindow> windows;
    for (const ScreenWindow& window : screen_.VisibleWindows()) {
        if (IsProgramWindow(program, window)) {
            windows.push_back(window);
        }
    }
    // The main window first: the largest.
    std::stable_sort(windows.begin(), windows.end(), [](const ScreenWindow& a, const ScreenWindow& b) {
        return Area(a.rect) > Area(b.rect);
    });
    return windows;
}

bool Journey::WaitForWindow(Program program, std::chrono::milliseconds timeout, ScreenWindow* window) {
    std::vector<ScreenWindow> windows;
    // The list is assigned inside the condition, so the window handed out comes from the same look
    // that ended the wait and cannot be missing by then.
    if (!WaitUntil(timeout, [&] { return !(windows = WindowsOf(program)).empty(); })) {
        return Fail(std::string("no window of the ") + ProgramName(program) + " appeared");
    }
    if (window != nullptr) {
        *window = windows.front();
    }
    return true;
}

// Takes one picture that spans all windows of the program, boxes and pages included. It reports no
// failure to the caller: a missing picture does not stop a journey.
void Journey::Shot(Program program, const std::string& name) {
    if (config_.shotsFolder.empty()) {
        return;
    }
    ScreenRect area;
    for (const ScreenWindow& window : WindowsOf(program)) {
        area = Union(area, window.rect);
    }
    char number[16];
    // The number is the count of pictures taken so far plus one, so the first is "01-setup.png".
    // The count goes up only after a successful capture, which leaves no gaps. The small copy has
    // no number, so its name stays the same when steps are added before it.
    std::snprintf(number, sizeof(number), "%02d", shotCount_ + 1);
    const std::string path = config_.shotsFolder + "/" + number + "-" + name + ".png";
    if (Area(area) > 0 && screen_.Capture(area, path)) {
        ++shotCount_;
        Say("   screenshot: " + path);
        // Small copies for the README's gallery.
        std::error_code code;
        fs::create_directories(config_.shotsFolder + "/small", code);
        WriteThumbnail(path, config_.shotsFolder + "/small/" + name + ".png", kThumbnailWidth);
    }
}

std::vector<std::vector<uint32_t>> Journey::PicturesOf(Program program) {
    std::vector<std::vector<uint32_t>> pictures;
    for (const ScreenWindow& window : WindowsOf(program)) {
        pictures.push_back(screen_.Pixels(window.rect));
    }
    return pictures;
}

// Takes new pictures at each poll, and a single window of one colour keeps the wait going. A
// picture without pixels counts as not drawn: all_of holds for an empty range and picture[0] is
// not read.
bool Journey::WaitUntilDrawn(Program program, std::chrono::milliseconds timeout) {
    return WaitUntil(timeout, [&] {
        for (const std::vector<uint32_t>& picture : PicturesOf(program)) {
            if (std::all_of(picture.begin(), picture.end(),
                            [&](uint32_t pixel) { return pixel == picture[0]; })) {
                return false;
            }
        }
        return true;
    });
}

// Coordinates are relative to the main window, whose position is looked up at the moment of the
// click, so it does not matter where on the display the window stands.
bool Journey::ClickIn(Program program, int x, int y) {
    const std::vector<ScreenWindow> windows = WindowsOf(program);
    if (windows.empty()) {
        return Fail(std::string("the ") + ProgramName(program) + " has no window to click");
    }
    return XScreen::Click(windows.front().rect.x + x, windows.front().rect.y + y, config_.slow) ||
           Fail("xdotool could not click");
}

bool Journey::HasBox(Program program, ScreenWindow* box) {
    const std::vector<ScreenWindow> windows = WindowsOf(program);
    // Starts at 1 to skip the main window. A program whose one window is a box therefore has no
    // box by this test.
    for (size_t i = 1; i < windows.size(); ++i) {
        if (!IsPageSize(windows[i].rect)) {
            if (box != nullptr) {
                *box = windows[i];
            }
            return true;
        }
    }
    return false;
}

bool Journey::ShootThenClick(Program program, const std::string& shotName, int x, int y) {
    // The result is ignored on purpose: a window still in one colour after 10 s costs a good
    // picture, while the click below decides whether the step goes on.
    WaitUntilDrawn(program, 10s);
    Shot(program, shotName);
    Pace();
    return ClickIn(program, x, y);
}

bool Journey::AnswerBox(Program program, bool right, const std::string& shotName,
                        std::chrono::milliseconds timeout) {
    ScreenWindow box;
    const bool shown = WaitUntil(timeout, [&] { return HasBox(program, &box); });
    if (!shown) {
        return Fail(std::string("no message box of the ") + ProgramName(program) + " appeared");
    }
    WaitUntilDrawn(program, 10s);
    Shot(program, shotName);
    Pace();
    // Relative to the box, not to the main window: for a box at 500, 300 the right button is
    // clicked at 500 + 338 = 838 and 300 + 212 = 512.
    const Point button = right ? kBoxRight : kBoxLeft;
    return XScreen::Click(box.rect.x + button.x, box.rect.y + button.y, config_.slow) ||
           Fail("xdotool could not click");
}

// Reads the whole log anew at each call, so it sees lines added since the last one. It counts
// lines, not occurrences: a line with the text twice counts once. A log that does not exist yet
// gives 0.
int Journey::LogCount(const std::string& text) const {
    std::ifstream in(LauncherFolder() + "/Launch.log", std::ios::binary);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

bool Journey::LogHas(const std::string& text) const {
    return LogCount(text) > 0;
}

bool Journey::WaitForLog(const std::string& text, std::chrono::milliseconds timeout) {
    return WaitUntil(timeout, [&] { return LogHas(text); });
}

bool Journey::WaitUntilGone(Program program, std::chrono::milliseconds timeout) {
    const bool gone = WaitUntil(timeout, [&] {
        switch (program) {
            case Program::Launcher:
                return ProgramsRunningFrom(LauncherFolder()).empty();
            case Program::Game:
                return ProgramsRunningFrom(InstallFolder() + "/client", "Velmora.exe").empty();
            case Program::Uninstaller:
                return ProgramsRunningFrom(config_.workFolder + "/tmp", "~un.bin").empty();
            case Program::Setup:
                // Setup is judged by its windows here, unlike the other programs; RunSetup waits
                // for the process itself through its handle.
                return WindowsOf(Program::Setup).empty();
        }
        return true;
    });
    return gone || Fail(std::string("the ") + ProgramName(program) + " did not end");
}

bool Journey::WaitUntilNoWindow(Program program, std::chrono::milliseconds timeout) {
    return WaitUntil(timeout, [&] { return WindowsOf(program).empty(); }) ||
           Fail(std::string("the ") + ProgramName(program) + "'s window did not close");
}

std::string Journey::ClientDifference(const std::string& version) const {
    return CompareFolders(GameVersionFolder(publish_, version) + "/client", InstallFolder() + "/client",
                          true);
}

bool Journey::StartLauncher() {
    // Success means that the process was created, not that it shows anything; use WaitForWindow or
    // WaitForLog for that.
    auto launcher =
        plat::CreateProcess(plat::QuoteArgument(LauncherFolder() + "/Launcher.exe"), LauncherFolder());
    return launcher != nullptr || Fail("cannot start " + LauncherFolder() + "/Launcher.exe");
}

bool Journey::RunSetup() {
    Say("== setup: install the launcher into the fresh home");
    auto setup = plat::CreateProcess(plat::QuoteArgument(config_.setupProgram), config_.workFolder);
    if (!setup) {
        return Fail("cannot start " + config_.setupProgram);
    }
    // Must be set before the first wait, because setup's windows are recognised by this id alone.
    setupPid_ = setup->Pid();
    if (!WaitForWindow(Program::Setup, 60s)) {
        return false;
    }
    WaitUntilDrawn(Program::Setup, 10s);
    // Kept from before the click, as the change of picture is the sign that the click took effect.
    const std::vector<std::vector<uint32_t>> choosePage = PicturesOf(Program::Setup);
    if (!ShootThenClick(Program::Setup, "setup", kSetupStart.x, kSetupStart.y)) {
        return false;
    }
    // The click brings the install page (or setup is over already).
    WaitUntil(10s, [&] { return PicturesOf(Program::Setup) != choosePage; });
    // If setup has already closed its window, the list of pictures is empty, which differs from
    // `choosePage` and ends the wait above; this shot then takes nothing.
    Shot(Program::Setup, "setup-installing");
    if (setup->Wait(60000) != plat::kWaitObject0) {
        return Fail("setup did not end after its install");
    }
    // The exit code is reported but not judged; the checks below decide whether the install
    // worked.
    Say("   setup ended with " + std::to_string(setup->ExitCode()));

    const std::string launcherProgram = LauncherFolder() + "/Launcher.exe";
    std::string difference;
    for (const auto& [relative, source] : config_.launcherFiles) {
        const std::string installed = LauncherFolder() + "/" + relative;
        if (!fs::exists(installed)) {
            difference = installed + " is missing";
        }
    }
    // The checks run in this order and stop at the first that fails, so Failure() names the
    // earliest problem. The install location is compared as a folder rather than as text, so
    // another spelling of the same path passes.
    if (!Check(difference, "the launcher folder holds what setup carries") ||
        !Check(UninstallValue("DisplayName") == "Velmora" ? "" : "no entry named Velmora",
               "the uninstall entry") ||
        !Check(fs::exists(NativePath(InstallFolder())) &&
                       fs::equivalent(NativePath(UninstallValue("InstallLocation")), InstallFolder())
                   ? ""
                   : "InstallLocation is \"" + UninstallValue("InstallLocation") + "\"",
               "the entry's install location")) {
        return false;
    }
    const std::string uninstaller = "\"" + LauncherFolder() + "/Uninstall.exe\"";
    if (!Check(NativePath(UninstallValue("UninstallString")) == uninstaller
                   ? ""
                   : "UninstallString is " + UninstallValue("UninstallString"),
               "the entry starts " + uninstaller)) {
        return false;
    }
    for (const std::string& shortcut : ShortcutPaths(InstallFolder())) {
        if (!Check(CheckShortcut(shortcut, launcherProgram), "shortcut " + shortcut)) {
            return false;
        }
    }
    return true;
}

bool Journey::SelfPatchAndRelaunch() {
    Say("== launcher: self patch to " + std::string(kPublishedLauncherVersion) + " and relaunch");
    if (!WaitForWindow(Program::Launcher, 60s)) {
        return false;
    }
    // The first window may last only as long as the self patch: shot as soon as it shows.
    WaitUntilDrawn(Program::Launcher, 10s);
    Shot(Program::Launcher, "launcher-self-patch");
    const std::string launcherProgram = LauncherFolder() + "/Launcher.exe";
    // The version stamped into the file on disk is looked at first, since the relaunch below has
    // to start from the replaced program.
    if (!WaitUntil(60s, [&] { return ReadStampedVersion(launcherProgram) == kPublishedLauncherVersion; })) {
        return Fail("the self patch did not replace Launcher.exe");
    }
    // The restarted Launcher.exe runs its window itself; the working copy has ended.
    if (!WaitUntil(60s, [&] {
            return !ProgramsRunningFrom(LauncherFolder(), "Launcher.exe").empty() &&
                   ProgramsRunningFrom(LauncherFolder(), "Launch.bin").empty();
        })) {
        return Fail("the launcher did not relaunch from its new Launcher.exe");
    }
    // Waits again, because the new process can be running before its window shows.
    if (!WaitForWindow(Program::Launcher, 60s)) {
        return false;
    }
    WaitUntilDrawn(Program::Launcher, 10s);
    Shot(Program::Launcher, "launcher-relaunched");
    return Check(
        CompareFolders(PublishedLauncherFolder(publish_), LauncherFolder(), false),
        "the launcher folder holds the published launcher " + std::string(kPublishedLauncherVersion));
}

bool Journey::ReachReady() {
    Say("== launcher: install the game, patch it to " + std::string(kNewestVersion) + ", ready");
    // A stage that is over (or skipped) by the time it is looked for gets no picture. A question
    // on the way ends the wait: nothing goes on until someone answers it.
    const char* ready = "LE_GamePatchNoNeed";
    bool asking = false;
    // Has a side effect: `asking` is set when the log does not yet hold the ready line, and it is
    // read after the waits to tell a question from readiness.
    auto readyOrAsking = [&] { return LogHas(ready) || (asking = HasBox(Program::Launcher)); };
    // A pair, not a structured binding: clang 14 lets no lambda capture a binding.
    for (const auto& stage : {std::pair{"Start Install Game Page!", "launcher-installing"},
                              std::pair{"start game autopatch", "launcher-patching"}}) {
        // The second call tells why the wait ended: a picture is taken only if the stage began and
        // the launcher is neither ready nor asking. The waits add up to at most 120 + 120 + 180 =
        // 420 s, besides the pauses and pictures.
        if (WaitUntil(120s, [&] { return LogHas(stage.first) || readyOrAsking(); }) && !readyOrAsking()) {
            Pause(config_.stagePause);
            // Asked once more, because the stage may have ended during the pause and the picture
            // would then carry the wrong name.
            if (!readyOrAsking()) {
                Shot(Program::Launcher, stage.second);
            }
        }
    }
    if (!WaitUntil(180s, readyOrAsking) || asking) {
        Shot(Program::Launcher, "launcher-not-ready");
        return Fail(
            asking
                ? "the launcher asks a question on the way (is another Velmora.exe running on this machine?)"
                : "the launcher did not get ready (no LE_GamePatchNoNeed in Launch.log)");
    }
    WaitUntilDrawn(Program::Launcher, 30s);  // the pages too, once loaded
    Shot(Program::Launcher, "launcher-ready");
    Pace();
    return Check(ClientDifference(kNewestVersion),
                 "the client folder equals published version " + std::string(kNewestVersion));
}

bool Journey::StartGame() {
    Say("== launcher: the start button starts the game");
    std::error_code code;
    // A record left by an earlier start would pass for this one: the waits below take the file's
    // presence as proof that the game runs.
    fs::remove(GameRecordPath(), code);
    if (!ClickIn(Program::Launcher, kLauncherStart.x, kLauncherStart.y)) {
        return false;
    }
    // No runtime package is registered on this platform, so the launcher asks about it first.
    if (WaitUntil(10s, [&] { return HasBox(Program::Launcher) || fs::exists(GameRecordPath()); }) &&
        !fs::exists(GameRecordPath()) &&
        !AnswerBox(Program::Launcher, true, "launcher-runtime-question", 5s)) {
        return false;
    }
    // Also reached when neither a question nor a record came within 10 s; this longer wait then
    // decides.
    GameRecord record;
    if (!WaitUntil(30s, [&] { return ReadGameRecord(GameRecordPath(), &record); })) {
        return Fail("the game did not start");
    }
    // A window that does not show is no failure, as the game stays just for its set seconds and
    // the record already proves the start.
    if (WaitUntil(10s, [&] { return !WindowsOf(Program::Game).empty(); })) {
        WaitUntilDrawn(Program::Game, 10s);
        Shot(Program::Game, "game");
    }
    // Links in the path are resolved before the comparison, since a process usually sees its
    // working folder in that form.
    const std::string client = fs::weakly_canonical(InstallFolder() + "/client", code).string();
    const bool started = record.version == kNewestVersion && record.workingFolder == client &&
                         record.commandLine.rfind("..\\client\\Velmora.exe", 0) == 0 &&
                         record.commandLine.find("-runbin") != std::string::npos;
    if (!Check(started ? ""
                       : "version " + record.version + " in " + record.workingFolder + " with \"" +
                             record.commandLine + "\"",
               "the game " + record.version + " runs in the client folder with \"" + record.commandLine +
                   "\"") ||
        !WaitUntilGone(Program::Launcher, 30s)) {
        return false;
    }
    Say("   ok: the launcher ended after starting the game");
    // The game gets its own running time plus 30 s to close: 33 s with the default of 3. The
    // folder is compared after its end, so changes made while it ran are seen too.
    return WaitUntilGone(Program::Game, std::chrono::seconds(config_.gameSeconds + 30)) &&
           Check(ClientDifference(kNewestVersion), "the client folder is unchanged after the game");
}

bool Journey::Uninstall() {
    Say("== uninstall: remove the installation");
    // Read before the uninstaller runs, as the entry is gone afterwards. Starting the registered
    // command also tests that entry; it already carries its quotes, so none are added.
    const std::string command = UninstallValue("UninstallString");
    if (command.empty()) {
        return Fail("the uninstall entry has no UninstallString");
    }
    auto uninstaller = plat::CreateProcess(NativePath(command), config_.workFolder);
    if (!uninstaller) {
        return Fail("cannot start " + command);
    }
    if (!WaitForWindow(Program::Uninstaller, 60s) ||
        !ShootThenClick(Program::Uninstaller, "uninstall-confirm", kUninstallButton.x, kUninstallButton.y)) {
        return false;
    }
    // The next click hits the same spot but means goodbye, so it has to wait until the removal has
    // emptied the place.
    if (!WaitUntil(60s, [&] { return !fs::exists(InstallFolder()); })) {
        return Fail("the install folder is still there");
    }
    if (!ShootThenClick(Program::Uninstaller, "uninstall-finished", kUninstallButton.x, kUninstallButton.y) ||
        !WaitUntilGone(Program::Uninstaller, 30s)) {
        return false;
    }
    // Holds the last shortcut found, if several remain; one is enough to fail the check.
    std::string left;
    for (const std::string& shortcut : ShortcutPaths(InstallFolder())) {
        if (fs::exists(shortcut)) {
            left = shortcut + " is still there";
        }
    }
    // Looked at again after the uninstaller has ended, so that a folder made anew during its last
    // steps is noticed.
    return Check(fs::exists(InstallFolder()) ? "the install folder is still there" : "",
                 "the install folder is gone") &&
           Check(UninstallEntryExists() ? "the entry is still there" : "", "the uninstall entry is gone") &&
           Check(left, "the shortcuts are gone");
}

}  // namespace velmora::tools
