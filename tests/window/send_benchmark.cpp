// What one synchronous message costs (the traffic monitor's echo sends one per byte): to a
// window of the same thread and of another thread, against a bare ping-pong of two threads
// over eventfd, the kernel work that a cross-thread send cannot avoid.
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

LRESULT echoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        return static_cast<LRESULT>(wParam & 0xFF);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND makeMessageWindow()
{
    static const bool registered = [] {
        WNDCLASSA wc {};
        wc.lpfnWndProc = echoProc;
        wc.lpszClassName = "SendBenchmark";
        return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowExA(0, "SendBenchmark", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// Two threads bouncing one eventfd wake-up each way: `rounds` round trips, in nanoseconds each.
double pingPongNanoseconds(int rounds)
{
    int there = eventfd(0, EFD_CLOEXEC), back = eventfd(0, EFD_CLOEXEC);
    std::thread peer([&] {
        std::uint64_t v, one = 1;
        for (int i = 0; i < rounds; ++i) {
            if (read(there, &v, sizeof v) != sizeof v || write(back, &one, sizeof one) != sizeof one)
                break;
        }
    });
    std::uint64_t one = 1, v;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        if (write(there, &one, sizeof one) != sizeof one || read(back, &v, sizeof v) != sizeof v)
            break;
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    peer.join();
    close(there);
    close(back);
    return std::chrono::duration<double, std::nano>(elapsed).count() / rounds;
}

void BM_SendSameThread(benchmark::State& state)
{
    HWND hwnd = makeMessageWindow();
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessageA(hwnd, WM_USER, 0x41, 0));
    DestroyWindow(hwnd);
}
BENCHMARK(BM_SendSameThread);

void BM_SendOtherThread(benchmark::State& state)
{
    std::promise<std::pair<HWND, DWORD>> made;
    std::thread owner([&] {
        HWND hwnd = makeMessageWindow();
        made.set_value({ hwnd, GetCurrentThreadId() });
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        DestroyWindow(hwnd);
    });
    auto [hwnd, thread] = made.get_future().get();
    double baseline = pingPongNanoseconds(2000);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessageA(hwnd, WM_USER, 0x41, 0));
    double perSend = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                     static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // The ratio to the bare ping-pong measured in the same run, beside the absolute time.
    state.counters["pingpong_ns"] = baseline;
    state.counters["ratio_to_pingpong"] = baseline > 0 ? perSend / baseline : 0;
    PostThreadMessageA(thread, WM_QUIT, 0, 0);
    owner.join();
}
BENCHMARK(BM_SendOtherThread)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
