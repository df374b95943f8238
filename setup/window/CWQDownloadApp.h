#pragma once
// The installer's application: shows the install window on the screen when there is one, runs it
// modally on the calling (main) thread and returns when it has closed and its threads have ended.
// Nothing of the command line is read.
class CWQDownloadApp {
public:
    // Always false: the program ends once the window has closed.
    bool InitInstance();
};
