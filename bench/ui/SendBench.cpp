// send_vs_condvar: the median round trip of a cross-thread SendMessage over the median round trip
// of a condition-variable ping-pong between the same two kinds of threads.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/ui/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
// The loops run kRounds + kWarmUp times; the first kWarmUp samples are dropped, which keeps thread
// start-up out of the median.
constexpr int kRounds = 20000;
constexpr int kWarmUp = 2000;

// Works on its own copy because nth_element reorders the samples. With 20000 of them it returns
// index 10000, the upper of the two middle values; the list must not be empty.
double Median(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

double SendRoundTrip() {
    plat::HWND hwnd = nullptr;
    plat::Event ready(true, false);
    // A window is served by the thread that creates it, so creating it here makes each send below
    // cross to this thread's message loop and back.
    std::thread owner([&] {
        plat::WindowSpec spec;
        spec.className = "BenchTarget";
        spec.messageOnly = true;
        hwnd = plat::CreateWindow(
            spec, [](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
                if (m == plat::WM_CLOSE) {
                    plat::PostQuitMessage(0);
                    return 0;
                }
                return m == plat::WM_USER ? static_cast<plat::LRESULT>(w + 1)
                                          : plat::DefWindowProc(h, m, w, l);
            });
        // Set only after hwnd is assigned, so the measuring thread reads a finished handle once
        // Wait returns.
        ready.Set();
        plat::RunMessageLoop();
        plat::DestroyWindow(hwnd);
    });
    ready.Wait();
    std::vector<double> samples;
    samples.reserve(kRounds);
    for (int i = 0; i < kRounds + kWarmUp; ++i) {
        auto start = Clock::now();
        plat::SendMessage(hwnd, plat::WM_USER, static_cast<plat::WPARAM>(i), 0);
        double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (i >= kWarmUp) {
            samples.push_back(ns);
        }
    }
    // The handler turns WM_CLOSE into PostQuitMessage on the owner's thread, which ends its loop.
    // The join has to come before the return, as the owner uses hwnd and ready by reference.
    plat::PostMessage(hwnd, plat::WM_CLOSE, 0, 0);
    owner.join();
    return Median(samples);
}

double CondvarRoundTrip() {
    std::mutex mutex;
    std::condition_variable changed;
    int turn = 0;  // 0: the caller's, 1: the answerer's, 2: stop
    std::thread answerer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Waiting releases the mutex so the caller can run; the predicate also catches a turn
            // handed over before this thread first waited.
            changed.wait(lock, [&] { return turn != 0; });
            if (turn == 2) {
                return;
            }
            turn = 0;
            changed.notify_all();
        }
    });
    std::vector<double> samples;
    samples.reserve(kRounds);
    for (int i = 0; i < kRounds + kWarmUp; ++i) {
        auto start = Clock::now();
        {
            std::unique_lock<std::mutex> lock(mutex);
            turn = 1;
            changed.notify_all();
            changed.wait(lock, [&] { return turn == 0; });
        }
        double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (i >= kWarmUp) {
            samples.push_back(ns);
        }
    }
    {
        // Changed under the mutex so the stop cannot slip between the answerer's predicate check
        // and its sleep, which would leave the join waiting.
        std::lock_guard<std::mutex> lock(mutex);
        turn = 2;
    }
    changed.notify_all();
    answerer.join();
    return Median(samples);
}

}  // namespace

int main() {
    double anchor = CondvarRoundTrip();
    double ours = SendRoundTrip();
    // Medians of 6000 ns and 4000 ns would print 1.50; above 1 the message is the slower way.
    std::printf("send_vs_condvar %.2f\n", ours / anchor);
    return 0;
}
