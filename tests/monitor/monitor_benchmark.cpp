// The echo's cost: a channel writing to a pseudo-terminal (a reader drains the other end)
// without a monitor, and with a monitor on its own thread whose view is visible on the
// headless desktop and painted, the latter also with one CPU-bound process competing, all in
// one run with the repetitions interleaved. Prints the bytes per second and the number of
// paints of the view.
#include "monitor_attach.h"
#include "v24_monitor.h"

#include "serial/serial_port.h"
#include "benchmark_ratios.h"
#include "test_support.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kChunk = 64;  // bytes per write, as a script's SendStr line

std::atomic<long> g_paints{0};
std::atomic<long> g_paintNanoseconds{0};
WNDPROC g_viewProcedure = nullptr;

// The view's procedure with its paints counted and timed (on the monitor's thread).
LRESULT countingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return CallWindowProcA(g_viewProcedure, hwnd, message, wParam, lParam);
    const auto start = std::chrono::steady_clock::now();
    const LRESULT result = CallWindowProcA(g_viewProcedure, hwnd, message, wParam, lParam);
    ++g_paints;
    g_paintNanoseconds += static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    return result;
}

class Line {
public:
    Line()
    {
        WritePrivateProfileStringA("Ports", "COM1", m_pty.devicePath().c_str(), "ports.ini");
        PortSettings settings;
        settings.port = 0;
        settings.baudRate = 921600;
        m_open = m_channel.Open(settings);
        m_reader = std::thread([this] {
            while (!m_stop)
                m_pty.drain(std::chrono::milliseconds(2));
        });
    }
    ~Line()
    {
        m_channel.Close();
        m_stop = true;
        m_reader.join();
    }
    bool open() const { return m_open; }
    CSerialPort& channel() { return m_channel; }

private:
    testsupport::ConfigHome m_home;
    testsupport::PtyPair m_pty;
    CSerialPort m_channel;
    bool m_open = false;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};

double loadAverage()
{
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : 0;
}

void writeChunks(benchmark::State& state, CSerialPort& channel)
{
    const std::string text(kChunk, 'U');
    for (auto _ : state)
        benchmark::DoNotOptimize(channel.WriteString(text.c_str()));
    state.SetBytesProcessed(state.iterations() * kChunk);
}

void BM_WriteWithoutMonitor(benchmark::State& state)
{
    Line line;
    if (!line.open()) {
        state.SkipWithError("cannot open COM1 on a pseudo-terminal");
        return;
    }
    writeChunks(state, line.channel());
}
BENCHMARK(BM_WriteWithoutMonitor)->UseRealTime();

// One process that only burns processor time, as a neighbour's build does.
class Competitor {
public:
    Competitor()
    {
        m_pid = fork();
        if (m_pid == 0) {
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
    }
    ~Competitor()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

void writeWithMonitor(benchmark::State& state)
{
    Line line;
    HWND frame = line.open() ? zendrik::ui::AttachMonitor(line.channel()) : nullptr;
    if (!frame) {
        state.SkipWithError("cannot attach a monitor on the headless desktop");
        return;
    }
    HWND view = static_cast<CV24Monitor*>(line.channel().m_monitor)->m_wnd.m_view.GetSafeHwnd();
    g_viewProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(view, GWLP_WNDPROC));
    SetWindowLongPtrA(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&countingProcedure));
    const long paintsBefore = g_paints;
    const long paintTimeBefore = g_paintNanoseconds;
    writeChunks(state, line.channel());
    const long paints = g_paints - paintsBefore;
    state.counters["paint_us"] =
        paints > 0 ? static_cast<double>(g_paintNanoseconds - paintTimeBefore) / 1000.0 / static_cast<double>(paints) : 0.0;
    state.counters["paints"] = static_cast<double>(paints);
    state.counters["bytes_per_paint"] =
        paints > 0 ? static_cast<double>(state.iterations() * kChunk) / static_cast<double>(paints) : 0.0;
    SetWindowLongPtrA(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_viewProcedure));
}

void BM_WriteWithMonitor(benchmark::State& state)
{
    writeWithMonitor(state);
}
BENCHMARK(BM_WriteWithMonitor)->UseRealTime();

void BM_WriteWithMonitorAndCompetitor(benchmark::State& state)
{
    Competitor competitor;
    writeWithMonitor(state);
}
BENCHMARK(BM_WriteWithMonitorAndCompetitor)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    setenv("ZENDRIK_DESKTOP", "headless", 0);
    auto arguments = testsupport::interleavedArguments(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    testsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.counter("BM_WriteWithoutMonitor", "bytes_per_second");
    const double idle = reporter.counter("BM_WriteWithMonitor", "bytes_per_second");
    const double loaded = reporter.counter("BM_WriteWithMonitorAndCompetitor", "bytes_per_second");
    std::printf("bytes/s (medians, interleaved): without monitor %.0f; monitor painted %.0f (target at least 92160, "
                "a 921600 bit/s line), with one CPU-bound competitor %.0f (target at least 46080); load average "
                "%.2f\n", plain, idle, loaded, loadAverage());
    benchmark::Shutdown();
    return 0;
}
