#pragma once
// The launcher's application object. A process of the launcher takes one of two roles, decided
// once by InitInstance: the starter (own file name "Launcher.exe" and no "-runbin") rotates the
// log, copies itself to "Launch.bin", starts that copy with "-runbin" and ends; the window process
// (any other case) runs the main window modally and ends when it closes.
//
// One launcher per launcher folder: before anything else, every start takes the lock of the
// current folder (plat::FolderLock), the starter hands it to the copy it starts, and the window
// process holds it for its life. A start that finds it held touches nothing (no log line, no
// rotation, no copy), says so on standard error, brings that launcher's window back and to the
// front and ends; when that window cannot be reached, a box says that the launcher already runs.
// Unless that launcher's window has closed and its process only winds down: then the start waits
// for it to end, at most 15 seconds, and a box says so when it gives up.
//
// Main thread only. The process-wide instance `theApp` is made before main runs; what the start-up
// does to the outside (waits, starting a process, the window, the failure box) goes through
// `Environment`, which tests replace.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "launcher/app/WorkingCopy.h"
#include "platform/base/FolderLock.h"

class CWQLauncherApp;

struct LauncherEnvironment {
    std::function<std::string()> commandLine;     // the whole command line, program path included
    std::function<std::string()> argumentText;    // the command line after the program name
    std::function<std::string()> moduleFileName;  // the file-name part of the program's own path
    SleepFunction sleep;
    // Starts the command line without waiting, handing it the launcher folder's lock; the result
    // is not looked at.
    std::function<void(const std::wstring& commandLine, const plat::FolderLock& lock)> startProcess;
    // Shows the launcher's box with the text and returns when the user has closed it (nothing
    // without a display).
    std::function<void(const std::wstring& text)> showStartFailure;
    // Brings the window of the launcher at work in the folder back and to the front, as a click on
    // its tray icon does; false when that window did not answer within a couple of seconds.
    std::function<bool(const std::string& folder)> showRunningWindow;
    // The window process's work: the browser runtime and the main window, run modally.
    std::function<void(CWQLauncherApp& app)> runWindow;
};

// The platform's own environment; runWindow opens the real main window.
LauncherEnvironment DefaultLauncherEnvironment();

class CWQLauncherApp {
public:
    CWQLauncherApp();

    // Always false: the process ends when it returns. A start that finds a launcher running from
    // the current folder ends at once, before it touches the log or the working copy, once it has
    // brought that launcher's window forward or told the user; a starter that cannot make its
    // working copy tells the user that the folder cannot be written.
    bool InitInstance();
    // The process's exit status once InitInstance has returned: non-zero when the starter could
    // not make its working copy, the folder could not be locked, or a launcher of the folder held
    // it and could not be reached or did not end in time.
    int ExitStatus() const { return m_exitStatus; }
    // Fills the argument text and the two flags and writes the first start-up log line.
    void ScanCommandLine();

    const std::wstring& ArgumentText() const { return m_argumentText; }
    bool Runbin() const { return m_runbin; }
    bool Repaire() const { return m_repaire; }
    // The window has been told to close: the process only winds down from here, and a start of the
    // launcher meanwhile waits for it to end rather than ending unseen. Thread-safe.
    void WindowClosing();
    // The launcher folder's lock while this start holds it (the window process: for its life).
    const plat::FolderLock* HeldFolderLock() const { return m_folderLock.get(); }

    LauncherEnvironment& Environment() { return m_environment; }

private:
    // Takes (or adopts) the lock of the current folder; false, with the line on standard error
    // (and the running window brought forward or the box shown), when this start must end.
    bool TakeFolderLock();

    std::wstring m_argumentText;
    bool m_runbin = false;
    bool m_repaire = false;
    int m_exitStatus = 0;
    LauncherEnvironment m_environment;
    // Held from the start to the end of this object (the process, in the program).
    std::unique_ptr<plat::FolderLock> m_folderLock;
};

extern CWQLauncherApp theApp;
