#pragma once
// The launcher's application object. A process of the launcher takes one of two roles, decided
// once by InitInstance: the starter (own file name "Launcher.exe" and no "-runbin") rotates the
// log, copies itself to "Launch.bin", starts that copy with "-runbin" and ends; the window process
// (any other case) runs the main window modally and ends when it closes.
//
// Main thread only. The process-wide instance `theApp` is made before main runs; what the start-up
// does to the outside (waits, starting a process, the window) goes through `Environment`, which
// tests replace.
#include <cstdint>
#include <functional>
#include <string>

#include "launcher/app/WorkingCopy.h"

class CWQLauncherApp;

struct LauncherEnvironment {
    std::function<std::string()> commandLine;     // the whole command line, program path included
    std::function<std::string()> argumentText;    // the command line after the program name
    std::function<std::string()> moduleFileName;  // the file-name part of the program's own path
    SleepFunction sleep;
    // Starts the command line without waiting; the result is not looked at.
    std::function<void(const std::wstring& commandLine)> startProcess;
    // The window process's work: the browser runtime and the main window, run modally.
    std::function<void(CWQLauncherApp& app)> runWindow;
};

// The platform's own environment; runWindow opens the real main window.
LauncherEnvironment DefaultLauncherEnvironment();

class CWQLauncherApp {
public:
    CWQLauncherApp();

    // Always false: the process ends when it returns. A start that finds a window running from
    // the launcher folder ends at once, before it touches the log or the working copy.
    bool InitInstance();
    // The process's exit status once InitInstance has returned: non-zero when the starter could
    // not make its working copy.
    int ExitStatus() const { return m_exitStatus; }
    // Fills the argument text and the two flags and writes the first start-up log line.
    void ScanCommandLine();

    const std::wstring& ArgumentText() const { return m_argumentText; }
    bool Runbin() const { return m_runbin; }
    bool Repaire() const { return m_repaire; }

    LauncherEnvironment& Environment() { return m_environment; }

private:
    std::wstring m_argumentText;
    bool m_runbin = false;
    bool m_repaire = false;
    int m_exitStatus = 0;
    LauncherEnvironment m_environment;
};

extern CWQLauncherApp theApp;
