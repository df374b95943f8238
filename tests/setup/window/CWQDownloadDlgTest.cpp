// The installer window headless: its controls and pages, the folder choice and free-space text,
// the agreement flow with answered boxes, the progress bar, links, and whole installs of the
// payload linked into this test (started, and closed while the worker runs).
#include "setup/window/CWQDownloadDlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/base/Registry.h"
#include "platform/base/Text.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Input.h"
#include "platform/ui/ShellDialogs.h"
#include "setup/core/InstallFolders.h"
#include "setup/core/SpaceText.h"
#include "setup/core/UninstallEntry.h"
#include "setup/window/CWQMsgBox.h"
#include "tests/setup/support/SetupTestSupport.h"
#include "tests/setup/window/WindowTestSupport.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using Dlg = CWQDownloadDlg;

// HOME is read on each call, so the result follows a test that changes it. HOME must be set.
fs::path HomeInstall() {
    return fs::path(std::getenv("HOME")) / "Velmora";
}

// Answers each box with OK and keeps what it showed: its message line, then its notice line.
std::function<void(plat::HWND)> AnswerOk(std::vector<std::wstring>& shown) {
    // The returned handler holds a reference to the list, so the list must be declared before the
    // installer that uses the handler.
    return [&shown](plat::HWND box) {
        std::wstring texts;
        for (const uint32_t id : {CWQMsgBox::kMessageLabel, CWQMsgBox::kNoticeLabel}) {
            const CWQSkinText* label = CWQSkinText::FromHandle(plat::GetDlgItem(box, id));
            // A missing label still adds its line break, so the notice line keeps its position in
            // the text.
            texts += (label != nullptr ? label->GetText() : L"") + L"\n";
        }
        // Stored before OK is pressed, so the texts are there by the time the box has been
        // answered.
        shown.push_back(texts);
        ClickControl(plat::GetDlgItem(box, CWQMsgBox::kOkButton));
    };
}

class DownloadDlgTest : public testing::Test {
protected:
    // Built before each test body and destroyed after it, so an installer local to the test has
    // the loopback server for its whole life.
    TelemetryService telemetry;
};

TEST_F(DownloadDlgTest, TheWindowOpensOnTheChoosePageWithItsControlsInPlace) {
    RunningInstaller installer;
    const plat::HWND window = installer.Window();
    EXPECT_EQ(plat::GetWindowText(window), L"WQDownloader");
    EXPECT_NE(plat::GetWindowIcon(window, plat::ICON_BIG), nullptr);
    EXPECT_NE(plat::GetWindowStyle(window) & plat::WS_SYSMENU, 0u);
    const plat::Rect frame = plat::GetWindowRect(window);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.Width(), 1280);
    EXPECT_EQ(frame.Height(), 720);
    // A point on the bare upper part of the window must count as the caption, which is what lets
    // the user drag a window by it.
    EXPECT_EQ(plat::SendMessage(window, plat::WM_NCHITTEST, 0, plat::MAKELPARAM(600, 100)), plat::HTCAPTION);

    struct Place {
        uint32_t id;
        int x, y, width, height;  // 0 × 0: sized from its text
        bool shown;
    };
    const Place places[] = {
        {Dlg::kMiniButton, 1155, 35, 37, 37, true},       {Dlg::kCloseButton, 1210, 35, 37, 37, true},
        {Dlg::kStartButton, 524, 454, 239, 69, true},     {Dlg::kSelectDirButton, 735, 653, 214, 38, true},
        {Dlg::kAgreementCheck, 420, 535, 15, 13, true},   {Dlg::kAgreeLabel, 440, 530, 0, 0, true},
        {Dlg::kAgreementLink, 635, 530, 0, 0, true},      {Dlg::kAndLabel, 750, 530, 0, 0, true},
        {Dlg::kPrivacyLink, 780, 530, 0, 0, true},        {Dlg::kPathTitleLabel, 305, 625, 0, 0, true},
        {Dlg::kRequiredSpaceLabel, 475, 625, 0, 0, true}, {Dlg::kFreeSpaceLabel, 720, 625, 300, 22, true},
        {Dlg::kFolderLabel, 322, 660, 300, 20, true},     {Dlg::kStatusLabel, 58, 589, 0, 0, false},
        {Dlg::kProgressBar, 58, 633, 1190, 22, false},
    };
    // Labels sized from their text are only checked to have some width, since the exact value
    // depends on the font. The status label is exempt even from that; it is hidden on this page.
    for (const Place& place : places) {
        SCOPED_TRACE(place.id);
        const plat::HWND control = installer.Control(place.id);
        ASSERT_NE(control, nullptr);
        const plat::Rect rect = plat::GetWindowRect(control);
        EXPECT_EQ(rect.left, place.x);
        EXPECT_EQ(rect.top, place.y);
        if (place.width > 0) {
            EXPECT_EQ(rect.Width(), place.width);
            EXPECT_EQ(rect.Height(), place.height);
        } else if (place.id != Dlg::kStatusLabel) {
            EXPECT_GT(rect.Width(), 0);
        }
        EXPECT_EQ(installer.Visible(place.id), place.shown);
    }
    EXPECT_TRUE(installer.Checked());
    EXPECT_EQ(installer.LabelText(Dlg::kRequiredSpaceLabel), L"Required Storage Space:10GB   ");
    EXPECT_EQ(installer.LabelText(Dlg::kAgreementLink), L"User Agreement ");
    const std::wstring folder = plat::Utf8ToWide(HomeInstall().string());
    EXPECT_EQ(installer.LabelText(Dlg::kFolderLabel), folder);
    EXPECT_EQ(installer.LabelText(Dlg::kFreeSpaceLabel).substr(0, 25), L"Remaining Storage Space: ");
    // The amount can change between the window's reading and this one, so only the fixed
    // 25-character prefix and the last character of the text are compared.
    EXPECT_EQ(installer.LabelText(Dlg::kFreeSpaceLabel).back(), GetDriveFreeSpace(folder).back());
    EXPECT_EQ(installer.Dialog().CurrentPage(), 0);

    // Only clicks are commands: another notification from the close button's id ends nothing.
    plat::SendMessage(window, plat::WM_COMMAND, plat::MAKEWPARAM(Dlg::kCloseButton, plat::STN_DBLCLK), 0);
    EXPECT_TRUE(plat::IsWindow(window));
    // Minimising comes last because the checks above need the window in its normal place.
    installer.Command(Dlg::kMiniButton);
    EXPECT_TRUE(plat::IsIconic(installer.Window()));
}

TEST_F(DownloadDlgTest, TheFolderChoiceAppendsTheGameFolder) {
    std::atomic<int> asked{0};
    std::wstring answer = L"/";
    // The handler reads the answer by reference at each press, so the test can change it between
    // presses. An empty answer stands for a cancelled dialog.
    plat::SetFolderBrowserAnswer([&](plat::HWND) -> std::optional<std::wstring> {
        ++asked;
        if (answer.empty()) {
            return std::nullopt;
        }
        return answer;
    });
    RunningInstaller installer;
    // The trailing slash checks the joining: ".../srv/g/" must become ".../srv/g/Velmora", with a
    // single separator. The test does not create the folder, so the install has to.
    answer = plat::Utf8ToWide((SandboxDir() / "srv" / "g").string()) + L"/";
    installer.Command(Dlg::kSelectDirButton);
    const std::wstring chosen = plat::Utf8ToWide((SandboxDir() / "srv" / "g" / "Velmora").string());
    EXPECT_EQ(installer.LabelText(Dlg::kFolderLabel), chosen);
    EXPECT_EQ(installer.LabelText(Dlg::kFreeSpaceLabel).substr(0, 25), L"Remaining Storage Space: ");
    answer.clear();  // cancelled: nothing changes
    installer.Command(Dlg::kSelectDirButton);
    EXPECT_EQ(installer.LabelText(Dlg::kFolderLabel), chosen);
    EXPECT_EQ(asked.load(), 2);
    // The handler refers to locals of this test and must not stay registered after they are gone.
    plat::SetFolderBrowserAnswer(nullptr);

    // The install goes where the label says.
    installer.Command(Dlg::kStartButton);
    ASSERT_TRUE(installer.WaitEnded());
    EXPECT_TRUE(fs::exists(SandboxDir() / "srv" / "g" / "Velmora" / "Launcher" / "launcher.ini"));
    // The default folder must stay untouched once another one has been chosen.
    EXPECT_FALSE(fs::exists(HomeInstall()));
}

TEST_F(DownloadDlgTest, StartWithoutTheAgreementAsksAndOnlyTicksTheBox) {
    // One answer for each expected box, in order. A third box would make at() throw instead of
    // being answered silently.
    std::vector<uint32_t> answers = {CWQMsgBox::kCancelButton, CWQMsgBox::kOkButton};
    size_t next = 0;
    RunningInstaller installer([&](plat::HWND box) {
        EXPECT_EQ(plat::GetClassName(box), "CWQMsgBox");
        ClickControl(plat::GetDlgItem(box, answers.at(next++)));
    });
    // Untick by a click on the check box.
    ClickControl(installer.Control(Dlg::kAgreementCheck));
    // Polled, so the test does not depend on the click having taken effect the moment it is sent.
    ASSERT_TRUE(WaitFor([&] { return !installer.Checked(); }));

    installer.Command(Dlg::kStartButton);  // Cancel: stays unticked
    EXPECT_EQ(installer.boxes, 1);
    EXPECT_FALSE(installer.Checked());
    EXPECT_EQ(installer.Dialog().CurrentPage(), 0);
    installer.Command(Dlg::kStartButton);  // OK: ticked, still not installing
    EXPECT_EQ(installer.boxes, 2);
    EXPECT_TRUE(installer.Checked());
    EXPECT_EQ(installer.Dialog().CurrentPage(), 0);
    // Agreeing in the box only ticks the agreement; no folder may appear until start is pressed
    // again.
    EXPECT_FALSE(fs::exists(HomeInstall()));

    installer.Command(Dlg::kStartButton);  // installs now
    // The count is still 2, so with the box ticked the start went through without asking again.
    EXPECT_EQ(installer.boxes, 2);
    EXPECT_EQ(installer.Dialog().CurrentPage(), 1);
    ASSERT_TRUE(installer.WaitEnded());
    EXPECT_TRUE(HasUninstallEntry());
}

TEST_F(DownloadDlgTest, AnInstallShowsProgressThenStartsTheLauncherAndEnds) {
    RunningInstaller installer;
    installer.Command(Dlg::kStartButton);
    ASSERT_TRUE(installer.WaitEnded());
    const fs::path launcher = HomeInstall() / "Launcher";
    EXPECT_EQ(installer.Dialog().ProgressBar().GetPos(), 100);
    EXPECT_EQ(ReadWholeFile(launcher / "locales" / "en-US.pak"), "locale pack of the tests\n");
    const std::string ini = ReadWholeFile(launcher / "launcher.ini");
    EXPECT_NE(ini.find("[install]\ninstallUrl=http://127.0.0.1:9/TIDEWATCH/PC\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("launcherback2Url=http://127.0.0.1:10/TIDEWATCH/PC/EN\n"), std::string::npos) << ini;
    // The record's first line is the command line, with the program's path in quotes, and its
    // second is the current folder, which must be the launcher's own. The launcher is a separate
    // process and may write this after the installer has ended, hence the wait.
    EXPECT_EQ(WaitForLauncherRecord(launcher),
              "\"" + (launcher / "Launcher.exe").string() + "\"\n" + launcher.string() + "\n");
    EXPECT_TRUE(HasUninstallEntry());
    const auto events = telemetry.TakeEvents();
    // Counted rather than compared as a whole list, so other events may occur, but the start and
    // the success must each be reported exactly once, with an empty parameter.
    EXPECT_EQ(std::count(events.begin(), events.end(),
                         std::make_pair(std::wstring(L"LE_PC_InstallStart"), std::wstring())),
              1);
    EXPECT_EQ(std::count(events.begin(), events.end(),
                         std::make_pair(std::wstring(L"LE_PC_InstallSuccess"), std::wstring())),
              1);
}

TEST_F(DownloadDlgTest, ProgressIsClampedToTheBarsRange) {
    RunningInstaller installer;
    struct Case {
        plat::WPARAM sent;
        int32_t shown;
    };
    // The value -5 is sent as a huge unsigned number. It must come out as 0, so the window has to
    // read it as signed before clamping; compared as unsigned it would end at 100 like 250 does.
    const Case cases[] = {{42, 42}, {250, 100}, {static_cast<plat::WPARAM>(-5), 0}, {100, 100}};
    for (const Case& c : cases) {
        plat::SendMessage(installer.Window(), WM_INSTALL_PROGRESS, c.sent, 0);
        EXPECT_EQ(installer.Dialog().ProgressBar().GetPos(), c.shown);
    }
}

TEST_F(DownloadDlgTest, ClosingDuringExtractionEndsWithoutEntryShortcutsOrLaunch) {
    // Both ways of closing must stop the worker alike, so the same checks run for each.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "close button");
        // Clears what the previous round installed; its Launcher.exe would otherwise satisfy the
        // check below without this round writing anything.
        fs::remove_all(HomeInstall());
        RunningInstaller installer;
        InstallJob& job = installer.Dialog().Job();
        const plat::HWND window = installer.Window();
        // While the second file is read, the user closes the window; the worker goes on only once
        // the window has ended.
        job.find = [&job, window, escape, calls = 0](uint32_t id, const std::string& type) mutable {
            // The table lookup is not counted, so the second call is the second file, when the
            // first has already been handed over. The counter lives in the closure and starts at 0
            // in each round.
            if (id != kInstallTableId && ++calls == 2) {
                if (escape) {
                    plat::PostKeyPress(window, plat::VK_ESCAPE);
                } else {
                    plat::PostMessage(window, plat::WM_COMMAND, Dlg::kCloseButton, 0);
                }
                // This runs on the worker's thread, so the close is posted and then awaited here.
                // The limit of 1000 sleeps of 5 ms, about five seconds, keeps a close that never
                // takes effect from hanging the test.
                for (int i = 0; i < 1000 && !job.ending; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
            // The real resource is still returned after the close, so the lookup itself does not
            // fail; the worker has to notice the end on its own.
            return plat::FindResource(id, type);
        };
        // Start comes after the finder is replaced, since the worker uses it from its first lookup
        // on.
        installer.Command(Dlg::kStartButton);
        ASSERT_TRUE(installer.WaitEnded());
        // The first file was written before the close and stays. The second had been looked up but
        // must not be written, so its folder does not exist.
        EXPECT_TRUE(fs::exists(HomeInstall() / "Launcher" / "Launcher.exe"));
        EXPECT_FALSE(fs::exists(HomeInstall() / "Launcher" / "locales"));
        EXPECT_FALSE(HasUninstallEntry());
        EXPECT_FALSE(fs::exists(HomeInstall() / "Velmora.desktop"));
        EXPECT_FALSE(fs::exists(HomeInstall() / "Launcher" / kFakeLauncherRecord));
    }
}

// Folders the installer may not use: chosen ones count as no choice, and a default one is
// explained in the box when start is pressed, with nothing installed.
TEST_F(DownloadDlgTest, AFolderTheInstallerMayNotUseIsNeverUsed) {
    const fs::path sandbox = SandboxDir();
    fs::create_directories(sandbox / "real");
    fs::create_directories(sandbox / "chosen");
    fs::create_directory_symlink(sandbox / "real", sandbox / "chosen" / "Velmora");  // the game folder a link
    // In order: a name with quotes, a name with a backslash, the root, and a folder whose
    // "Velmora" entry is the link made above. The last is refused although the chosen folder
    // itself is ordinary.
    const std::wstring refused[] = {
        plat::Utf8ToWide((sandbox / "q\" \"z").string()),
        plat::Utf8ToWide((sandbox / "a\\b").string()),
        L"/",
        plat::Utf8ToWide((sandbox / "chosen").string()),
    };
    size_t next = 0;
    // Each press takes the next entry, so the loop below must press exactly once for each refused
    // folder.
    plat::SetFolderBrowserAnswer([&](plat::HWND) -> std::optional<std::wstring> { return refused[next++]; });
    std::vector<std::wstring> shown;
    {
        RunningInstaller installer(AnswerOk(shown));
        const std::wstring before = installer.LabelText(Dlg::kFolderLabel);
        for (size_t i = 0; i < std::size(refused); ++i) {
            installer.Command(Dlg::kSelectDirButton);
            EXPECT_EQ(installer.LabelText(Dlg::kFolderLabel), before) << plat::WideToUtf8(refused[i]);
        }
        // A refused choice is dropped silently and the earlier folder stays; a box is shown only
        // when start is pressed.
        EXPECT_EQ(installer.boxes, 0);
    }
    plat::SetFolderBrowserAnswer(nullptr);

    // Default folders in homes whose names the installer may not use, judged as they are spelt.
    const fs::path homes[] = {sandbox / "home \"q\"", sandbox / "a\\b"};
    for (const fs::path& home : homes) {
        SCOPED_TRACE(home);
        fs::create_directories(home);
        // HOME must be set before the installer is built, because the window takes its default
        // folder from it when it opens.
        setenv("HOME", home.c_str(), 1);
        // The list is shared by the rounds, so it is emptied to make the count of one below apply
        // to this home alone.
        shown.clear();
        RunningInstaller installer(AnswerOk(shown));
        installer.Command(Dlg::kStartButton);
        EXPECT_EQ(installer.boxes, 1);
        // Asserted rather than expected, because the lines below read the first entry.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(L"Attention\n", 0), 0u) << plat::WideToUtf8(shown[0]);
        EXPECT_NE(shown[0].find(L"may not contain"), std::wstring::npos) << plat::WideToUtf8(shown[0]);
        EXPECT_EQ(installer.Dialog().CurrentPage(), 0);
        EXPECT_FALSE(fs::exists(home / "Velmora"));
        // Guards against the backslash being taken as a separator, which would turn the home "a\b"
        // into the folder "a/b" and install there.
        EXPECT_FALSE(fs::exists(sandbox / "a" / "b" / "Velmora"));
        EXPECT_FALSE(HasUninstallEntry());
    }
}

// Home reached through a link, as where /home links to /var/home: the install goes into the real
// folder, and the entry names it, so that the uninstaller, which passes no link, finds it.
TEST_F(DownloadDlgTest, AHomeReachedThroughALinkInstallsIntoItsRealFolder) {
    const fs::path real = SandboxDir() / "var" / "home" / "player";
    fs::create_directories(real);
    // The link stands above the home: "linked" leads to "var/home", so "linked/player" and
    // "var/home/player" are the same folder under two spellings.
    fs::create_directory_symlink(SandboxDir() / "var" / "home", SandboxDir() / "linked");
    const fs::path home = SandboxDir() / "linked" / "player";
    setenv("HOME", home.c_str(), 1);
    std::vector<std::wstring> shown;
    RunningInstaller installer(AnswerOk(shown));
    // The label keeps the spelling of HOME; the link is resolved only for the install itself.
    EXPECT_EQ(installer.LabelText(Dlg::kFolderLabel), plat::Utf8ToWide((home / "Velmora").string()));
    installer.Command(Dlg::kStartButton);
    ASSERT_TRUE(installer.WaitEnded());
    // No box may appear: a link higher up in the path is accepted, whereas the game folder being a
    // link itself is refused.
    EXPECT_TRUE(shown.empty()) << plat::WideToUtf8(shown.empty() ? L"" : shown[0]);
    EXPECT_TRUE(fs::exists(real / "Velmora" / "Launcher" / "launcher.ini"));
    plat::RegKeyPtr entry;
    ASSERT_EQ(
        plat::RegOpenKey(plat::Hive::LocalMachine, UninstallEntryKeyPath(), plat::kKeyWow64_32Key, entry), 0);
    std::wstring location;
    std::wstring launcher;
    EXPECT_EQ(entry->GetString(L"InstallLocation", location), 0);
    EXPECT_EQ(entry->GetString(L"LauncherPath", launcher), 0);
    const std::wstring realFolder = plat::Utf8ToWide((real / "Velmora").string());
    EXPECT_EQ(location, realFolder);
    // LauncherPath names the folder that holds the launcher, not the program file.
    EXPECT_EQ(launcher, realFolder + L"/Launcher");
}

// A file in the way that cannot be replaced: the user is told which and why, and the choose page
// comes back so that the next start, once it is out of the way, installs.
TEST_F(DownloadDlgTest, AnInstallFailureIsShownThenTheChoosePageComesBack) {
    const fs::path blocked = HomeInstall() / "Launcher" / "Launcher.exe";
    fs::create_directories(blocked.parent_path());
    std::ofstream(blocked) << "old";
    // Only the file loses its write permission; its folder stays writable, so the failure comes
    // from this file and not from creating the folders.
    fs::permissions(blocked, fs::perms::owner_read);
    std::vector<std::wstring> shown;
    RunningInstaller installer(AnswerOk(shown));
    installer.Command(Dlg::kStartButton);
    // The failure comes from the worker some time after start, so the test waits for both the
    // answered box and the return to the first page.
    ASSERT_TRUE(WaitFor([&] { return installer.boxes == 1 && installer.Dialog().CurrentPage() == 0; }));
    ASSERT_EQ(shown.size(), 1u);
    // The reason first, then the file (the test's long folder may give way in its middle).
    EXPECT_EQ(shown[0].rfind(L"Attention\nCould not install: access is denied", 0), 0u)
        << plat::WideToUtf8(shown[0]);
    // The reason ends with a full stop and the path starts on the next line. Only the path's first
    // ten characters are checked here and its end below, so a shortened middle passes.
    EXPECT_NE(shown[0].find(L".\n" + plat::Utf8ToWide(blocked.string().substr(0, 10))), std::wstring::npos)
        << plat::WideToUtf8(shown[0]);
    EXPECT_NE(shown[0].find(L"/home/Velmora/Launcher/Launcher.exe\n"), std::wstring::npos)
        << plat::WideToUtf8(shown[0]);
    EXPECT_TRUE(installer.Visible(Dlg::kStartButton));
    EXPECT_FALSE(HasUninstallEntry());
    const auto events = telemetry.TakeEvents();
    // The parameter names the step that failed, and one failed attempt must be reported once.
    EXPECT_EQ(std::count(events.begin(), events.end(),
                         std::make_pair(std::wstring(L"LE_PC_InstallFail"), std::wstring(L"write file"))),
              1);

    // The same window is used again with the obstacle gone, which shows that a failed run leaves
    // nothing behind that blocks the next one.
    fs::permissions(blocked, fs::perms::owner_read | fs::perms::owner_write);
    installer.Command(Dlg::kStartButton);
    ASSERT_TRUE(installer.WaitEnded());
    // Still the one box from the first attempt, so the second one raised no failure.
    EXPECT_EQ(installer.boxes, 1);
    EXPECT_TRUE(HasUninstallEntry());
}

TEST_F(DownloadDlgTest, OnlyLabelsNamedUrlOpenTheirPage) {
    UrlRecorder urls;
    RunningInstaller installer;
    // Clicks on the labels reach the window as their click notifications.
    ClickControl(installer.Control(Dlg::kAgreeLabel));      // a plain label: nothing
    ClickControl(installer.Control(Dlg::kPathTitleLabel));  // in the link range, not a link
    ClickControl(installer.Control(Dlg::kPrivacyLink));
    // The link is clicked last and the list must hold exactly one address, so this also checks
    // that the two labels before it opened nothing.
    EXPECT_EQ(
        urls.WaitForUrls(1),
        (std::vector<std::string>{"https://www.norvane.example/legaldoc/9283746501928/en/privacy.html"}));
    // Opening a page in the browser leaves the installer on its first page.
    EXPECT_EQ(installer.Dialog().CurrentPage(), 0);
}

}  // namespace
}  // namespace velmora::test
