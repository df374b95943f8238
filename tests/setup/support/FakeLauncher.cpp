// Stands in for the launcher in the installer's tests: records how it was started (its command
// line and current folder) in "launch-seen.txt" beside itself. With VELMORA_FAKE_LAUNCHER_WINDOW
// set and a display reachable it then shows a window titled "Velmora Launcher" in kFakeLauncherColour
// until it is closed or 30 seconds have passed; otherwise it ends at once.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Paint.h"
#include "tests/setup/support/FakeLauncherLook.h"

namespace {

bool WriteRecord() {
    const std::string folder = plat::FolderOf(plat::GetModulePath());
    const std::string record = plat::GetCommandLine() + "\n" + plat::GetCurrentFolder() + "\n";
    // Written aside and renamed, so a reader never sees half of it.
    const std::string partial = folder + "/launch-seen.part";
    FILE* file = plat::OpenFile(partial, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
    if (std::fclose(file) != 0 || !written) {
        return false;
    }
    return plat::MoveFile(partial, folder + "/launch-seen.txt", true);
}

void ShowWindowForAWhile() {
    if (!plat::StartDisplayHost()) {
        return;
    }
    plat::WindowSpec spec;
    spec.className = "FakeLauncher";
    spec.title = L"Velmora Launcher";
    spec.rect = velmora::test::kFakeLauncherRect;
    spec.visible = true;
    plat::HWND window =
        plat::CreateWindow(spec, [](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
            if (m == plat::WM_PAINT) {
                plat::PAINTSTRUCT ps;
                if (plat::DC* dc = plat::BeginPaint(h, ps)) {
                    dc->FillRect(plat::GetClientRect(h), velmora::test::kFakeLauncherColour);
                    plat::EndPaint(h, ps);
                }
                return plat::LRESULT{0};
            }
            if (m == plat::WM_TIMER || m == plat::WM_DESTROY) {
                plat::PostQuitMessage(0);
            }
            return plat::DefWindowProc(h, m, w, l);
        });
    plat::SetTimer(window, 1, 30000);
    plat::RunMessageLoop();
    plat::StopDisplayHost();
}

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    if (!WriteRecord()) {
        return 1;
    }
    if (std::getenv("VELMORA_FAKE_LAUNCHER_WINDOW") != nullptr) {
        ShowWindowForAWhile();
    }
    std::fflush(stdout);
    std::quick_exit(0);
}
