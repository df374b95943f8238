// paint_vs_cairo: painting a 1280 x 720 window (background bitmap, eleven labels on the
// background's pattern brush, ten owner-drawn bitmap buttons), median over many paints, against
// one plain cairo paint of the same background image.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 300;

// Takes a copy because nth_element reorders it. The samples must not be empty; with an even count
// this is the upper middle one, so 300 samples give index 150.
double Median(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// Ninety bands, each 8 pixels high. The last starts at y = 712, where y / 3 is 237, so red and
// blue stay within a byte.
plat::Image Background() {
    plat::Image image = plat::Image::Create(1280, 720);
    plat::DC dc(image);
    for (int y = 0; y < 720; y += 8) {
        dc.FillRect(plat::Rect{0, y, 1280, y + 8},
                    plat::RGB(static_cast<uint8_t>(y / 3), 40, static_cast<uint8_t>(255 - y / 3)));
    }
    return image;
}

// The median keeps a few rounds disturbed by other load from shifting the result.
template <typename Body>
double MedianNanoseconds(Body body) {
    std::vector<double> samples;
    for (int i = 0; i < kRounds; ++i) {
        auto start = Clock::now();
        body();
        samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    return Median(samples);
}

}  // namespace

int main() {
    plat::Image background = Background();
    // The same 37 x 37 size as the button rectangles below, so StretchBlt copies without scaling.
    plat::Image buttonFace = plat::Image::Create(37, 37, plat::RGB(200, 180, 60));
    // Label painting hands out this brush's address, so it must outlive the window.
    plat::Brush pattern = plat::Brush::Pattern(background);

    // The anchor: cairo copies the background onto a window-sized surface.
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720);
    // Borrowed from the background image, which the window's paints still need, so only the target
    // is destroyed below.
    auto* source = static_cast<cairo_surface_t*>(background.NativeSurface());
    double anchor = MedianNanoseconds([&] {
        // Creating and destroying the context is part of each anchor round, and the flush
        // completes pending drawing before the clock stops.
        cairo_t* cr = cairo_create(target);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
    });
    cairo_surface_destroy(target);

    plat::WindowSpec spec;
    spec.className = "BenchWindow";
    spec.rect = plat::Rect{0, 0, 1280, 720};
    spec.visible = true;
    int paints = 0;     // the window's own paints
    int drawItems = 0;  // the owner-drawn buttons' paints
    // The handler holds references to main's locals, including the counters and images, so the
    // window is destroyed before they go out of scope.
    plat::HWND window = plat::CreateWindow(
        spec, [&](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
            switch (m) {
                case plat::WM_PAINT: {
                    ++paints;
                    plat::PAINTSTRUCT ps;
                    plat::DC* dc = plat::BeginPaint(h, ps);
                    dc->BitBlt(0, 0, 1280, 720, background, 0, 0, plat::SRCCOPY);
                    plat::EndPaint(h, ps);
                    return 0;
                }
                case plat::WM_CTLCOLORSTATIC: {
                    // As in Win32, wParam carries the label's DC to set up, and the result is the
                    // brush for its background.
                    plat::DC* dc = plat::DCFromWParam(w);
                    dc->SetTextColor(plat::RGB(255, 255, 255));
                    dc->SetBkMode(plat::TRANSPARENT);
                    dc->SelectFont(plat::Font{L"微软雅黑", 18, 400});
                    return plat::ToResult(&pattern);
                }
                case plat::WM_DRAWITEM: {
                    ++drawItems;
                    // As in Win32, lParam points to the item's drawing data, and 1 reports the
                    // message as handled.
                    auto* item = reinterpret_cast<plat::DRAWITEMSTRUCT*>(l);
                    item->hDC->StretchBlt(0, 0, item->rcItem.Width(), item->rcItem.Height(), buttonFace, 0, 0,
                                          37, 37, plat::SRCCOPY);
                    return 1;
                }
                default:
                    return plat::DefWindowProc(h, m, w, l);
            }
        });
    const wchar_t* texts[] = {L"当前版本", L"1.0.2.17",       L"最新版本",
                              L"1.0.3.0",  L"下载速度",       L"1.25MB/s",
                              L"剩余时间", L"00:03:12",       L"正在检查更新文件，请稍候",
                              L"已下载",   L"512.00MB/2.10GB"};
    // Four labels to a row, each 180 x 20. For i = 5 the column is 1 and the row is 1, giving left
    // 233, top 630, right 413 and bottom 650.
    for (int i = 0; i < 11; ++i) {
        plat::CreateControl(
            window, plat::kStaticClass, texts[i], 1011 + i,
            plat::Rect{33 + (i % 4) * 200, 600 + (i / 4) * 30, 213 + (i % 4) * 200, 620 + (i / 4) * 30},
            plat::WS_VISIBLE);
    }
    // One column with a step of 45, leaving 8 pixels between buttons; the last one spans y = 425
    // to 462.
    for (int i = 0; i < 10; ++i) {
        plat::CreateControl(window, plat::kButtonClass, L"", 500001 + i,
                            plat::Rect{1210, 20 + i * 45, 1247, 57 + i * 45},
                            plat::WS_VISIBLE | plat::BS_OWNERDRAW);
    }
    // Handles the messages left from creating the window and controls, so the first timed round
    // does not pay for them.
    plat::RunUntilIdle();
    // Every timed round must have painted the window and every button; a round that painted
    // nothing would time an empty queue.
    int unpainted = 0;
    double ours = MedianNanoseconds([&] {
        const int paintsBefore = paints, drawItemsBefore = drawItems;
        // Invalidating only marks the window as needing paint; the drawing happens while
        // RunUntilIdle handles the messages, so both calls are timed.
        plat::InvalidateRect(window, nullptr);
        plat::RunUntilIdle();
        // The window must paint exactly once, while the buttons may draw more than ten times in
        // total.
        if (paints != paintsBefore + 1 || drawItems < drawItemsBefore + 10) {
            ++unpainted;
        }
    });
    plat::DestroyWindow(window);
    // One bad round rejects the whole run, because the median alone would hide it.
    if (unpainted > 0) {
        std::fprintf(stderr, "bench_ui_paint: %d of %d rounds did not paint the whole window\n", unpainted,
                     kRounds);
        return 1;
    }
    // Above 1 the window paint is slower than the anchor: 300 ns against 200 ns would print 1.50.
    std::printf("paint_vs_cairo %.2f\n", ours / anchor);
    // Being set is enough, even to an empty value.
    if (std::getenv("BENCH_VERBOSE"))
        std::printf("ours %.0f ns anchor %.0f ns\n", ours, anchor);
    return 0;
}
