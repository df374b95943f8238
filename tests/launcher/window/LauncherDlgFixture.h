#pragma once
// The main window under test: opened without a modal run (Open) or run modally as the launcher
// runs it (RunModal), with recorders in place of the
// procedure manager, telemetry, the shell and process starts, and message boxes answered from a
// script. The current folder is the launcher folder "inst/Launcher" of the sandbox, so that
// "..\GameInfo.ini" is the sandbox's own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "launcher/window/CWQLauncherDlg.h"

namespace velmora::test {

class RecordingProcedures : public ProcedureStarter {
public:
    void Init(plat::HWND mainWindow) override;
    bool StartSelfPatch() override;
    bool StartGamePatch(std::string baseUrl) override;
    bool StartGameRepair(std::string baseUrl) override;
    bool StartGameInstall(std::string baseUrl) override;
    bool IsBusy() const override { return busy; }

    // "init", "self", "patch <url>", "repair <url>", "install <url>".
    std::vector<std::string> calls;
    bool accept = true;  // what the start operations answer
    bool busy = false;   // a worker runs: starts are refused

private:
    bool Start(const std::string& call);
};

struct Box {
    std::wstring title;
    std::wstring text;
    bool minimizeShown = false;  // mode 2
};

class LauncherDlgTest : public testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Opens the window with the given argument text and whole command line.
    void Open(const std::wstring& argumentText = L"-runbin ",
              const std::string& commandLine = "Launch.bin -runbin ");
    // Runs the window as the launcher does (DoModal) on a thread of its own; hwnd is set once the
    // run has started. Messages sent from the test thread are served by the run.
    void RunModal();
    // Runs the window modally on the calling thread, as the launcher's main thread does (the
    // modal hook sees it first; hwnd is left for the test to set); the run's result.
    intptr_t RunModalHere();
    // The run's result once it has returned within `milliseconds`; nullopt while it still runs.
    std::optional<intptr_t> WaitForModalEnd(int milliseconds = 10000);
    // Brings the open window into the mode through the messages of a normal run; clears records.
    void Reach(LauncherMode mode);
    plat::LRESULT Send(plat::UINT message, plat::WPARAM wParam = 0, plat::LPARAM lParam = 0);
    plat::LRESULT SendText(plat::UINT message, const char* wText, const char* lText = nullptr);
    std::wstring Label(uint32_t id) const;
    // Events sent, without the start-up event (sent from a thread of its own).
    std::vector<std::pair<std::wstring, std::wstring>> Events();
    std::vector<std::wstring> EventNames();
    // Every event sent, the start-up event included.
    std::vector<std::pair<std::wstring, std::wstring>> AllEvents();
    void ClearRecords();
    // The next boxes are answered with these results (1 Confirm, 2 Cancel, 3 Minimize, 4 Exit);
    // a box with no answer left is cancelled.
    void Answer(std::vector<int> answers);

    RecordingProcedures procedures;
    std::unique_ptr<CWQLauncherDlg> dialog;
    plat::HWND hwnd = nullptr;
    std::vector<Box> boxes;
    std::vector<std::string> openedUrls;
    std::vector<std::pair<std::string, std::string>> startedProcesses;  // command line, folder
    // The clock of the pages' address limit, in milliseconds.
    std::atomic<uint32_t> clockMilliseconds{0};
    bool urlOpens = true;  // what openUrl answers
    bool processStarts = true;
    uint32_t processError = 2;
    bool realProcessStarts = false;  // start through the platform instead of the two values above
    // How long each event takes to be sent, as over a slow network; set before the window opens.
    std::chrono::milliseconds eventDelay{0};
    std::vector<std::pair<plat::Rect, std::wstring>> openedPages;
    // For each time the window was told to close: whether it still showed then (read once its run
    // has ended).
    std::vector<bool> closings;

private:
    LauncherServices MakeServices(const std::wstring& argumentText, const std::string& commandLine);
    void EndModalRun();

    std::thread modalThread_;
    std::future<intptr_t> modalResult_;
    std::mutex lock_;
    std::vector<std::pair<std::wstring, std::wstring>> events_;
    std::deque<int> answers_;
    std::string originalFolder_;
};

}  // namespace velmora::test
