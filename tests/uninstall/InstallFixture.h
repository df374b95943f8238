#pragma once
// An installation for the uninstaller's tests: the launcher folder, the game client, the uninstall
// entry in the machine hive and the three shortcuts, as the installer leaves them.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace uninstall_test {

// The removal's two refusals, as the user reads them.
inline constexpr wchar_t kNotFound[] = L"Game installation not found";
inline constexpr wchar_t kRunning[] =
    L"The program is currently running. Please close it before uninstalling.";
inline constexpr wchar_t kAlreadyRunning[] = L"An uninstall is already running.";

struct FixtureInstall {
    std::filesystem::path folder;  // the install folder, F
    std::filesystem::path launcher;
    std::filesystem::path game;
};

// Installs F (by default <sandbox>/home/Velmora) with the installer's worker: Launcher/{Launcher.exe,
// Uninstall.exe, launcher.ini}, client/Velmora.exe and nested data files, the uninstall entry and
// the three shortcuts.
// `uninstaller` is the content of Uninstall.exe (by default a stand-in).
FixtureInstall MakeFixtureInstall(const std::string& uninstaller = std::string(),
                                  const std::filesystem::path& folder = std::filesystem::path());
// The 14 values of the entry for the install folder, written under the installer's key path.
void WriteEntry(const std::filesystem::path& installFolder);
// The entry's key path as the installer spells it.
std::wstring EntryKeyPath();
bool EntryExists();
// Sets one value of the entry (REG_SZ).
void SetEntryValue(const std::wstring& name, const std::wstring& value);

// The shortcut files the platform writes for a ".lnk" name in the three places.
std::vector<std::filesystem::path> ShortcutFiles(const std::filesystem::path& installFolder,
                                                 const std::string& linkName);

// Every file and folder below `folder`, as relative paths, links not followed.
std::vector<std::string> TreeListing(const std::filesystem::path& folder);

// Records the uninstaller's page and progress posts, and a request to close, sent to a
// message-only window.
struct PostedMessage {
    plat::UINT message;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
    bool operator==(const PostedMessage&) const = default;
};
void PrintTo(const PostedMessage& posted, std::ostream* out);
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    plat::HWND Window() const { return window_; }
    // Dispatches what has been posted so far and returns everything recorded.
    const std::vector<PostedMessage>& Collect();

private:
    plat::HWND window_ = nullptr;
    std::vector<PostedMessage> messages_;
};

// A stand-in for the uninstaller's message box that remembers the texts it was given (any thread).
void RecordMessage(const std::wstring& text, plat::HWND owner);
std::vector<std::wstring>& RecordedMessages();

// A real running process whose program file is a copy of a system program at `path`.
class RunningCopy {
public:
    explicit RunningCopy(const std::filesystem::path& path);
    ~RunningCopy();
    void Stop();

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace uninstall_test
