#pragma once
// What the main window asks of the rest of the program: the procedure manager's start operations,
// telemetry events, opening web addresses, starting processes and opening the embedded pages, plus
// the application's command line. The program fills them with the real ones (launcher/app); tests
// fill them with recorders. Every function may be called from the window's thread; sendEvent,
// startProcess and the texts also from the game-start thread, sendEvent also from the start-up
// event's thread. None is called once the window's object has been destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "launcher/window/PageUrlLimit.h"
#include "platform/ui/Window.h"

// The procedure manager's operations as the window uses them.
class ProcedureStarter {
public:
    virtual ~ProcedureStarter() = default;
    virtual void Init(plat::HWND mainWindow) = 0;
    virtual bool StartSelfPatch() = 0;
    virtual bool StartGamePatch(std::string baseUrl) = 0;
    virtual bool StartGameRepair(std::string baseUrl) = 0;
    virtual bool StartGameInstall(std::string baseUrl) = 0;
    // A worker runs and has not yet begun to send its result message.
    virtual bool IsBusy() const = 0;
};

struct LauncherServices {
    ProcedureStarter* procedures = nullptr;
    std::function<void(std::wstring eventName, std::wstring parameter)> sendEvent;
    // Opens an address in the user's browser (one argument, no shell); false when it could not.
    std::function<bool(const std::string& url)> openUrl;
    // How often the pages' gotoUrl may open an address.
    std::shared_ptr<PageUrlLimit> pageUrlLimit = std::make_shared<PageUrlLimit>();
    // Starts a command line in a working folder without waiting (empty folder: the current one);
    // false with the platform's error number in *error.
    std::function<bool(const std::string& commandLine, const std::string& workingFolder, uint32_t* error)>
        startProcess;
    // Starts the launcher again after a self patch (the current folder), handing it this window's
    // hold on the launcher folder; false with the platform's error number in *error.
    std::function<bool(const std::string& commandLine, uint32_t* error)> restartLauncher;
    // Opens an embedded page at the rectangle (the window's pixels).
    std::function<void(const plat::Rect& place, const std::wstring& url, plat::HWND parent)> openPage;
    // Called when the window has been told to close, while it still shows: from there the launcher
    // only winds down (may be empty).
    std::function<void()> onClosing;
    // Called once the window and its tray icon exist, with the window's handle (may be empty).
    std::function<void(plat::HWND window)> onOpened;
    // Called when the run has become ready for the game's start (may be empty).
    std::function<void(plat::HWND window)> onReady;
    // The application's argument text and the process's whole command line.
    std::wstring argumentText;
    std::string commandLine;
};
