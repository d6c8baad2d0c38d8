// The echo's cost: a channel writing to a pseudo-terminal (a reader drains the other end)
// without a monitor, and with a monitor on its own thread whose view is visible on the
// headless desktop and painted. Prints bytes per second of both and their ratio, and the
// number of paints of the view.
#include "monitor_attach.h"
#include "v24_monitor.h"

#include "serial/serial_port.h"
#include "test_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

void BM_WriteWithMonitor(benchmark::State& state)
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
BENCHMARK(BM_WriteWithMonitor)->UseRealTime();

// Prints the echoed bytes per second beside the plain writes once both have run (the median
// of the repetitions: the machine is shared, single runs vary).
class EchoReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const bool iteration = run.run_type == Run::RT_Iteration;
            const auto rate = run.counters.find("bytes_per_second");
            if (run.error_occurred || rate == run.counters.end() || (!iteration && run.aggregate_name != "median"))
                continue;
            m_rates[run.run_name.function_name].push_back(rate->second.value);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double plain = median(m_rates["BM_WriteWithoutMonitor"]);
        const double echoed = median(m_rates["BM_WriteWithMonitor"]);
        if (plain > 0 && echoed > 0)
            std::printf("bytes/s without monitor %.0f, with monitor %.0f (%.2f of the plain rate; "
                        "115200 bit/s needs 11520, 921600 bit/s 92160)\n",
                        plain, echoed, echoed / plain);
    }

private:
    static double median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    std::map<std::string, std::vector<double>> m_rates;
};

}  // namespace

int main(int argc, char** argv)
{
    setenv("ZENDRIK_DESKTOP", "headless", 0);
    benchmark::Initialize(&argc, argv);
    EchoReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
