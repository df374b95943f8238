#pragma once
// The suite's main job from a user's seat: setup installs into a fresh home and starts the
// launcher; the launcher patches itself, relaunches, installs the game, patches it to the newest
// version and gets ready; its start button starts the game; the uninstaller removes everything.
// Each step waits for the programs' windows on the X display, clicks them with xdotool where the
// layouts place their buttons, takes a screenshot of every window it sees, and checks what the
// programs left on disk and in the registry. Every wait is bounded: a step that does not come
// about fails with a reason (Failure()). Used by journey-run (the demo) and the end-to-end test.
// Single-threaded; one journey per process at a time (it sets the process's environment).
#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "tools/journey/Publisher.h"
#include "tools/journey/XScreen.h"

namespace velmora::tools {

struct JourneyConfig {
    std::string workFolder;   // everything of the run below it; made anew
    std::string shotsFolder;  // the screenshots; "" takes none
    std::string setupProgram;
    std::string gameProgram;                           // the sample game
    std::string pagesFolder;                           // the site's pages (tools/journey/site)
    std::map<std::string, std::string> launcherFiles;  // the launcher folder setup installs
    bool slow = false;                                 // pauses so that a watcher can follow
    int gameSeconds = 3;                               // how long the sample game stays
    // How long the install and patch stages run before their screenshots (a served package rate
    // makes them last long enough to show progress).
    std::chrono::milliseconds stagePause{0};
    std::ostream* out = nullptr;  // what the journey does, line by line; null: silent
};

// Where a program's window shows: the programs of the installation and the uninstaller's copy.
enum class Program { Setup, Launcher, Game, Uninstaller };

class Journey {
public:
    explicit Journey(JourneyConfig config);

    // Fresh home, XDG, temporary and machine folders below the work folder, set as this process's
    // environment (the programs inherit it), and the published site. Needs a display.
    bool Prepare();
    // Points the suite's built-in update servers, pages and telemetry at these hosts
    // ("127.0.0.1:port", optionally followed by a path prefix) through the machine hive.
    bool PointSuiteAt(const std::string& primaryHost, const std::string& backupHost);

    // The steps of the journey, in order.
    bool RunSetup();
    bool SelfPatchAndRelaunch();
    bool ReachReady();
    bool StartGame();
    bool Uninstall();

    // Pieces for journeys with faults.
    // The lines of Launch.log in the launcher folder that hold `text`; whether there is one (now,
    // or within the time-out).
    int LogCount(const std::string& text) const;
    bool LogHas(const std::string& text) const;
    bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout);
    bool WaitForWindow(Program program, std::chrono::milliseconds timeout, ScreenWindow* window = nullptr);
    // Waits for a message box of the program, shoots it and clicks its right (Confirm, Exit) or
    // left (Cancel, Minimize) button.
    bool AnswerBox(Program program, bool right, const std::string& shotName,
                   std::chrono::milliseconds timeout);
    bool ClickIn(Program program, int x, int y);
    bool StartLauncher();
    // Until the program's processes have ended.
    bool WaitUntilGone(Program program, std::chrono::milliseconds timeout);
    // Until no window of the program shows: what a user sees of a program that has closed, while
    // its process may still wind down.
    bool WaitUntilNoWindow(Program program, std::chrono::milliseconds timeout);
    void Shot(Program program, const std::string& name);
    // Waits until each window of the program shows a picture: more than one colour, as a window
    // shows once it has painted (just mapped, or a page still loading, it shows one). True when
    // the program has no window; false at the time-out, which costs only a poorer picture.
    bool WaitUntilDrawn(Program program, std::chrono::milliseconds timeout);
    // "" when the client folder holds exactly that published version.
    std::string ClientDifference(const std::string& version) const;

    const std::string& Failure() const { return failure_; }
    std::string InstallFolder() const;
    std::string LauncherFolder() const;
    std::string SiteFolder() const;
    std::string GameRecordPath() const;
    void Say(const std::string& line) const;

private:
    bool Fail(const std::string& reason);
    bool Check(const std::string& difference, const std::string& what);
    std::vector<ScreenWindow> WindowsOf(Program program);
    bool IsProgramWindow(Program program, const ScreenWindow& window);
    // A message box of the program is showing (over its main window, not one of its pages).
    bool HasBox(Program program, ScreenWindow* box = nullptr);
    // A picture of the program's windows, then a click at (x, y) of its main window.
    bool ShootThenClick(Program program, const std::string& shotName, int x, int y);
    // The pixels of the program's windows, the largest first.
    std::vector<std::vector<uint32_t>> PicturesOf(Program program);
    void Pace() const;

    JourneyConfig config_;
    PublishSpec publish_;
    XScreen screen_;
    std::string failure_;
    int shotCount_ = 0;
    int setupPid_ = 0;
};

}  // namespace velmora::tools
