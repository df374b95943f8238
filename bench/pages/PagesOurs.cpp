// The launcher's pages as the launcher shows them: the browser started with InitCef (the bridge
// module in the current folder), a 1280 x 720 main window and the banner and news page clients.
// Arguments: the two page URLs. Prints "ready" once both pages are shown, then runs until killed.
#include <cstdio>

#include "launcher/pages/CWQWebClient.h"
#include "launcher/pages/InitCef.h"
#include "platform/base/Text.h"
#include "platform/ui/Paint.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pages_rss_ours <banner url> <news url>\n");
        return 2;
    }
    InitCef();
    plat::WindowSpec spec;
    spec.className = "PagesBenchMain";
    spec.rect = plat::Rect{0, 0, 1280, 720};
    spec.visible = true;
    plat::HWND main =
        plat::CreateWindow(spec, [](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
            if (m == WM_WEBVIEW_MESSAGE) {
                delete[] reinterpret_cast<char*>(w);
                delete[] reinterpret_cast<char*>(l);
                return plat::LRESULT{0};
            }
            return plat::DefWindowProc(h, m, w, l);
        });
    auto banner = CWQWebClient::Create();
    banner->SetRect(25, 180, 391, 225);
    banner->OpenPage(plat::Utf8ToWide(argv[1]), main);
    auto news = CWQWebClient::Create();
    news->SetRect(25, 411, 391, 140);
    news->OpenPage(plat::Utf8ToWide(argv[2]), main);

    bool announced = false;
    plat::Msg msg;
    while (plat::GetMessage(msg)) {
        plat::DispatchMessage(msg);
        if (!announced && plat::IsWindowVisible(banner->GetBrowserWindow()) &&
            plat::IsWindowVisible(news->GetBrowserWindow())) {
            announced = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
    return 0;
}
