/*
 * Builds a real installation by running the installer's own worker on a small payload, and gives
 * the uninstaller's tests the means to inspect and disturb it. The entry helpers all work on one
 * registry key in the 32-bit view, so what one writes another finds. Messages are observed in two
 * ways: a hidden window records posted page, progress and close messages for its own thread, and a
 * process-wide list collects message box texts from any thread. A copied system program, started
 * from a chosen path, plays a program that is still running.
 */
#include "tests/uninstall/InstallFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "platform/base/Shell.h"
#include "tests/setup/support/SetupTestSupport.h"
#include "tests/support/Sandbox.h"
#include "uninstall/RunUninstall.h"
#include "uninstall/UninstallKey.h"

namespace fs = std::filesystem;
using namespace plat;

namespace uninstall_test {

namespace {
// The ELF signature makes the suite treat a file as a program.
const std::string kProgram = std::string(
                                 "\x7f"
                                 "ELF",
                                 4) +
                             std::string(60, 'x');
}  // namespace

std::wstring EntryKeyPath() {
    return std::wstring(kUninstallKeyPath) + L"\\" + UNINSTALL_GUID;
}

// Creates the key when it is missing, so one value is enough to make EntryExists true. A failed
// ASSERT leaves only this function, and the caller carries on with its next value.
void SetEntryValue(const std::wstring& name, const std::wstring& value) {
    RegKeyPtr key;
    ASSERT_EQ(RegCreateKey(Hive::LocalMachine, EntryKeyPath(), kKeyWow64_32Key, key), 0);
    ASSERT_EQ(key->SetString(name, value), 0);
}

void WriteEntry(const fs::path& installFolder) {
    const std::wstring f = installFolder.wstring();
    // The two command lines carry their own quotes around the program path, so that an install
    // folder with blanks in its name stays one argument.
    const std::pair<const wchar_t*, std::wstring> values[] = {
        {L"DisplayName", L"Velmora"},
        {L"DisplayIcon", f + L"\\Launcher\\Launcher.exe"},
        {L"DisplayVersion", L"1.0.0"},
        {L"InstallLocation", f},
        {L"InstallDate", L"2026-12-17"},
        {L"LinkName", L"Velmora"},
        {L"Publisher", L"Velmora Studio"},
        {L"UninstallString", L"\"" + f + L"\\Launcher\\Uninstall.exe\""},
        {L"LauncherName", L"Velmora"},
        {L"LauncherPath", f + L"\\Launcher"},
        {L"LauncherRun", L"Launcher.exe"},
        {L"GamePath", L"client"},
        {L"ModifyPath", L"\"" + f + L"\\Launcher\\Launcher.exe\" -repair"},
        {L"GameRun", L"Velmora.exe"},
    };
    for (const auto& [name, value] : values)
        SetEntryValue(name, value);
}

// Asks only whether the key opens, so an entry without values counts as existing. The view flag
// must be the one SetEntryValue uses, or the two could look at different keys.
bool EntryExists() {
    RegKeyPtr key;
    return RegOpenKey(Hive::LocalMachine, EntryKeyPath(), kKeyWow64_32Key, key) == 0;
}

FixtureInstall MakeFixtureInstall(const std::string& uninstaller, const fs::path& folder) {
    FixtureInstall install;
    install.folder = folder.empty() ? velmora::test::SandboxDir() / "home" / "Velmora" : folder;
    install.launcher = install.folder / "Launcher" / "Launcher.exe";
    install.game = install.folder / "client" / "Velmora.exe";
    // The launcher's bytes are no program, so the installer's launcher start fails (and says so,
    // after the entry and the shortcuts) and nothing of the installation runs unless a test starts it.
    velmora::test::TestPayload payload;
    payload.Add("Launcher\\Launcher.exe", "launcher");
    payload.Add("Launcher\\Uninstall.exe", uninstaller.empty() ? kProgram : uninstaller);
    payload.Add("Launcher\\launcher.ini", "[debug]\n");
    payload.Add("client\\Velmora.exe", kProgram);
    payload.Add("client\\data\\maps\\one.pak", "map one");
    payload.Add("client\\data\\two.pak", "two");
    // The service and the progress window are declared before the job and live until the function
    // returns, so both are there for the whole run of the worker.
    velmora::test::TelemetryService telemetry;
    velmora::test::ProgressWindow window;
    InstallJob job;
    job.window = window.hwnd;
    job.installFolder = install.folder.wstring();
    job.find = payload.Finder();
    // The worker reports success although the launcher does not start. The reason text is checked
    // as well, to make sure that this was the failure met and not an earlier one.
    EXPECT_EQ(velmora::test::RunInstallWorker(job), 0u);
    EXPECT_EQ(job.failure.reason.rfind(L"The launcher could not be started: ", 0), 0u);
    telemetry.TakeEvents();
    return install;
}

// Gives the places in a fixed order: desktop, start menu, install folder. It only works out the
// paths, so a test can use them to check that shortcuts exist or that they are gone.
std::vector<fs::path> ShortcutFiles(const fs::path& installFolder, const std::string& linkName) {
    std::vector<fs::path> files;
    for (const std::string& folder : {GetSpecialFolder(SpecialFolder::Desktop),
                                      GetSpecialFolder(SpecialFolder::StartMenu), installFolder.string()}) {
        files.push_back(ShortcutFileOf(folder + "/" + linkName + ".lnk"));
    }
    return files;
}

std::vector<std::string> TreeListing(const fs::path& folder) {
    std::vector<std::string> entries;
    std::error_code ec;
    // The error code forms keep a missing folder from throwing: the listing is then empty, which
    // suits a test that looks after the removal.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        entries.push_back(it->path().lexically_relative(folder).string());
    }
    // Directory iteration has no defined order, so two listings can be compared only once they are
    // sorted.
    std::sort(entries.begin(), entries.end());
    return entries;
}

MessageRecorder::MessageRecorder() {
    WindowSpec spec;
    spec.className = "UninstallRecorder";
    spec.messageOnly = true;
    // The handler keeps a pointer to this recorder, so the object must stay at its address as long
    // as the window lives.
    window_ = CreateWindow(spec, [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_UNINSTALL_PAGE || message == WM_UNINSTALL_PROGRESS || message == WM_CLOSE)
            messages_.push_back({message, wParam, lParam});
        // A close request is recorded and goes no further. The default handling would destroy the
        // window, and later posts to it would be lost.
        return message == WM_CLOSE ? 0 : DefWindowProc(hwnd, message, wParam, lParam);
    });
}

MessageRecorder::~MessageRecorder() {
    DestroyWindow(window_);
}

// Must run on the thread that made the window, since posted messages wait in that thread's queue.
// The list is not emptied between calls, so each result also holds everything from before.
const std::vector<PostedMessage>& MessageRecorder::Collect() {
    RunUntilIdle();
    return messages_;
}

// GoogleTest finds this function through the argument's namespace and uses it in failure texts.
// The last branch can say "close" because the recorder keeps only three kinds of message.
void PrintTo(const PostedMessage& posted, std::ostream* out) {
    *out << (posted.message == WM_UNINSTALL_PAGE       ? "page("
             : posted.message == WM_UNINSTALL_PROGRESS ? "progress("
                                                       : "close(")
         << posted.wParam << ", " << posted.lParam << ")";
}

// The list lasts as long as the process, so texts from an earlier test remain until someone clears
// it.
std::vector<std::wstring>& RecordedMessages() {
    static std::vector<std::wstring> messages;
    return messages;
}

void RecordMessage(const std::wstring& text, HWND /*owner*/) {
    // Guards only the append. Read the list from RecordedMessages once the threads that may still
    // add to it are done.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    RecordedMessages().push_back(text);
}

struct RunningCopy::Impl {
    std::unique_ptr<Process> process;
};

RunningCopy::RunningCopy(const fs::path& path) : impl_(new Impl) {
    fs::create_directories(path.parent_path());
    fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
    // The argument makes the copy sleep for 30 seconds, so it ends by itself even if a test dies
    // before Stop.
    impl_->process = CreateProcess(QuoteArgument(path.string()) + " 30", "");
    EXPECT_NE(impl_->process, nullptr) << path;
    // posix_spawn returns after the exec, so the copy is the child's program file by now.
    EXPECT_TRUE(IsProgramFileRunning(path.string())) << path;
}

RunningCopy::~RunningCopy() {
    Stop();
    delete impl_;
}

// Waits for the end of the process, so the program file is no longer in use on return. Dropping
// the process object makes a second call harmless, which the destructor relies on after an
// explicit Stop.
void RunningCopy::Stop() {
    if (impl_->process) {
        impl_->process->Terminate(0);
        impl_->process->Wait();
        impl_->process.reset();
    }
}

}  // namespace uninstall_test
