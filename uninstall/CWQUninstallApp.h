#pragma once
// The uninstaller's application: decides the process's role once. Started without "-runbin" it
// is the starter, which runs a temporary copy of the program and ends; with it, the window
// process, which shows the main window until it closes. Main thread only.
class CWQUninstallApp {
public:
    // Always false: the process ends as soon as it returns.
    bool InitInstance();
};
